// Fuzzes what vorbex-inspect does with an image: the inspection and both
// forms of its report.
//
// Besides memory errors and undefined behaviour, a run stops when the files
// listed are not those that vorbex's own load and scan find (their blocks and
// the bytes hashed), when a file's first byte is not at the image offset
// given, or when the JSON line is not one line of valid UTF-8 free of raw
// control characters.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image_buffer.h"
#include "inspection.h"
#include "load_disk.h"
#include "memory_file.h"
#include "report.h"
#include "sha256.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_inspect: %s\n", what.c_str());
    std::abort();
}

// True when `text` is UTF-8 as RFC 3629 has it.
bool ValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t n = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (b < 0x80) {
            n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            n = 2, min = 0x80, code = b & 0x1Fu;
        } else if ((b & 0xF0) == 0xE0) {
            n = 3, min = 0x800, code = b & 0x0Fu;
        } else if ((b & 0xF8) == 0xF0) {
            n = 4, min = 0x10000, code = b & 0x07u;
        } else {
            return false;
        }
        if (i + n > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (c & 0x3Fu);
        }
        if (n > 1 && (code < min || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))) {
            return false;
        }
        i += n;
    }
    return true;
}

struct Found {
    std::size_t block;
    std::size_t blocks;
    std::array<std::uint8_t, 32> sha256;
    std::uint8_t first;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vorbex::fuzz::MemoryFile file;
    static const std::unique_ptr<vorbex::ImageBuffer> buffer = vorbex::ImageBuffer::Create();
    file.Write(data, size);
    const std::span<std::uint8_t> bytes = buffer->Bytes();

    // What vorbex itself loads and finds.
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    vorbex::D88Reader plain;
    if (!plain.Open(file.path().c_str())) {
        Fail("a readable file did not open");
    }
    std::vector<Found> expected;
    for (int disk = 0; disk < plain.GetDiskCount() && disk < vorbex::kMaxDisksLoaded; ++disk) {
        vorbex::LoadDisk(plain, disk, *buffer);
        for (const vorbex::EmbeddedFile& f : vorbex::FindEmbeddedFiles(bytes)) {
            expected.push_back({f.offset / 1024, f.length / 1024,
                                vorbex::Sha256(bytes.subspan(f.offset, f.length)),
                                bytes[f.offset]});
        }
    }

    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    vorbex::D88Reader reader;
    if (!reader.Open(file.path().c_str())) {
        Fail("a readable file did not open");
    }
    const vorbex::inspect::Inspection inspection =
        vorbex::inspect::Inspect(reader, *buffer, [&] { return reader.Open(file.path().c_str()); });
    if (inspection.files.size() != expected.size()) {
        Fail("listed " + std::to_string(inspection.files.size()) + " files, vorbex finds " +
             std::to_string(expected.size()));
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const vorbex::inspect::File& f = inspection.files[i];
        if (f.block != expected[i].block || f.blocks != expected[i].blocks ||
            f.sha256 != expected[i].sha256) {
            Fail("file " + std::to_string(i) + " is not vorbex's");
        }
        if (f.imageOffset >= 0 && static_cast<std::size_t>(f.imageOffset) < size &&
            data[f.imageOffset] != expected[i].first) {
            Fail("file " + std::to_string(i) + " does not start at its image offset");
        }
    }

    const std::string json = vorbex::inspect::JsonReport("image\xff\x01.d88", inspection, "");
    if (json.empty() || json.find('\n') != json.size() - 1 || !ValidUtf8(json)) {
        Fail("the JSON line is not one line of UTF-8");
    }
    for (const char c : json.substr(0, json.size() - 1)) {
        if (static_cast<unsigned char>(c) < 0x20) {
            Fail("a raw control character in the JSON line");
        }
    }
    (void)vorbex::inspect::TextReport("image.d88", inspection, "");
    return 0;
}
