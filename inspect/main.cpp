// vorbex-inspect: says what vorbex would write for each image given, and why
// it writes no more, without writing anything but the report.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console_text.h"
#include "file.h"
#include "inspection.h"
#include "messages.h"
#include "report.h"

namespace {

using namespace vorbex;

constexpr int kUsageError = 2;

const char kUsage[] =
    "Usage: vorbex-inspect [--json] IMAGE...\n"
    "Says what vorbex would write for each D88 image, and why it writes no more.\n"
    "  --json     one JSON object a line per image, for scripts\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "Exit status: 0 when every image was read, 1 when one could not be opened\n"
    "or read or the report could not be written, 2 for a wrong command line.\n";

template <typename Char>
bool Is(const Char* arg, const char* word) {
    for (; *word != '\0'; ++arg, ++word) {
        if (*arg != static_cast<Char>(*word)) {
            return false;
        }
    }
    return *arg == 0;
}

void Say(const std::string& message) {
    std::fflush(stdout);
    WriteText(stderr, "vorbex-inspect: " + message + "\n");
}

template <typename Char>
int Run(int argc, Char** argv) {
    KeepStandardDescriptors();
    bool json = false;
    bool optionsDone = false;
    std::vector<const Char*> images;
    for (int i = 1; i < argc; ++i) {
        const Char* arg = argv[i];
        if (optionsDone || arg[0] != '-' || arg[1] == 0) {
            images.push_back(arg);
        } else if (Is(arg, "--")) {
            optionsDone = true;
        } else if (Is(arg, "--json")) {
            json = true;
        } else if (Is(arg, "--help") || Is(arg, "--version")) {
            WriteText(stdout, Is(arg, "--help") ? kUsage : "vorbex-inspect " VORBEX_VERSION "\n");
            return std::fflush(stdout) == 0 ? 0 : 1;
        } else {
            Say("unknown option " + DisplayName(arg) + "\n" + kUsage);
            return kUsageError;
        }
    }
    if (images.empty()) {
        Say(std::string("no image given\n") + kUsage);
        return kUsageError;
    }
    std::unique_ptr<ImageBuffer> buffer = ImageBuffer::Create();
    if (!buffer) {
        Say("out of memory");
        return 1;
    }
    // A progress line goes where a person watches while the report goes to a
    // file or a pipe.
    const bool progress = images.size() > 1 && IsTerminal(stderr) && !IsTerminal(stdout);
    std::size_t failed = 0;
    std::size_t withFiles = 0;
    std::size_t files = 0;
    D88Reader reader;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::string name = DisplayName(images[i]);
        if (progress) {
            WriteText(stderr, "\r\x1b[K[" + std::to_string(i + 1) + "/" +
                                  std::to_string(images.size()) + "] " + name);
        }
        if (!reader.Open(images[i])) {
            std::error_code error;
            (void)File::Open(images[i], error);
            const std::string reason =
                ReasonText(error ? error : std::make_error_code(std::errc::io_error));
            Say("cannot open " + name + ": " + reason);
            WriteText(stdout, json ? inspect::JsonFailure(name, reason)
                                   : name + ": cannot open: " + reason + "\n");
            ++failed;
            continue;
        }
        const inspect::Inspection inspection =
            inspect::Inspect(reader, *buffer, [&] { return reader.Open(images[i]); });
        std::string failure;
        if (inspection.readError) {
            failure = ReadFailureReason(ReadError{inspection.readError});
            Say("cannot read " + name + ": " + failure);
            ++failed;
        }
        withFiles += inspection.files.empty() ? 0u : 1u;
        files += inspection.files.size();
        WriteText(stdout, json ? inspect::JsonReport(name, inspection, failure)
                               : inspect::TextReport(name, inspection, failure));
        // The next image starts on a zero buffer, as a run of vorbex does.
        std::size_t used = 0;
        for (const inspect::Disk& disk : inspection.disks) {
            used = std::max(used, disk.bytes);
        }
        std::memset(buffer->Bytes().data(), 0, used);
    }
    if (progress) {
        WriteText(stderr, "\r\x1b[K");
    }
    if (!json && images.size() > 1) {
        WriteText(stdout, std::to_string(images.size()) + " images, " + std::to_string(withFiles) +
                              " with files, " + std::to_string(files) + " files, " +
                              std::to_string(failed) + " failed\n");
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        Say("cannot write standard output: " +
            ReasonText({errno != 0 ? errno : EIO, std::generic_category()}));
        return 1;
    }
    return failed > 0 ? 1 : 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return Run(argc, argv);
}
#else
int main(int argc, char** argv) {
    return Run(argc, argv);
}
#endif
