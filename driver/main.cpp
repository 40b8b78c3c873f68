// vorbex: cuts the embedded files out of the first two disks of a D88 image,
// loading each disk into the buffer, finding its files and writing them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>

#include "console.h"
#include "embedded_files.h"
#include "file.h"
#include "image_buffer.h"
#include "interrupts.h"
#include "load_disk.h"
#include "messages.h"
#include "output_file.h"
#include "vorbex/d88_reader.h"

namespace {

// Writes every embedded file in `bytes` to the current directory under the
// name made from `counter`, printing each name first. The counter advances
// once per file found, written or not; a file that cannot be written is
// reported and the scan goes on. True when every file was written.
bool ExtractEmbeddedFiles(std::span<const std::uint8_t> bytes, std::int32_t& counter,
                          vorbex::Console& console) {
    bool allWritten = true;
    for (const vorbex::EmbeddedFile& file : vorbex::FindEmbeddedFiles(bytes)) {
        const std::string name = vorbex::OutputName(counter++);
        console.PrintLine(name);
        if (const std::error_code error =
                vorbex::WriteFileWhole(name, bytes.subspan(file.offset, file.length))) {
            console.WriteMessage(vorbex::WriteFailureMessage(name, error));
            allWritten = false;
        }
    }
    return allWritten;
}

// operator new calls this instead of throwing when memory runs out. The run
// ends here: the temporary file being written goes, the names printed so far
// go out, and the message is written without allocating anything.
[[noreturn]] void OnOutOfMemory() {
    vorbex::RemoveMarkedFile();
    std::fflush(stdout);
    std::fwrite(vorbex::kOutOfMemoryMessage.data(), 1, vorbex::kOutOfMemoryMessage.size(), stderr);
    std::_Exit(1);
}

// Char is PathChar: the image's path comes as the system has it.
template <typename Char>
int Run(int argc, Char** argv) {
    vorbex::KeepStandardDescriptors();
    std::set_new_handler(OnOutOfMemory);
    vorbex::InstallInterruptCleanup();
    vorbex::Console console;
    if (argc != 2) {
        console.WriteError(vorbex::kUsageMessage);
        return 1;
    }
    const Char* image = argv[1];
    vorbex::D88Reader reader;
    if (!reader.Open(image)) {
        console.WriteError(vorbex::kOpenFailureMessage);
        return 1;
    }
    const std::unique_ptr<vorbex::ImageBuffer> buffer = vorbex::ImageBuffer::Create();
    if (!buffer) {
        console.WriteMessage(vorbex::kOutOfMemoryMessage);
        return 1;
    }

    std::int32_t counter = 0;
    bool succeeded = true;
    // A disk whose load met a failed read, which the reader keeps, is not
    // scanned: its files would hold the wrong bytes. Earlier disks' files stay.
    const int disks = std::min(reader.GetDiskCount(), vorbex::kMaxDisksLoaded);
    for (int disk = 0; disk < disks && !reader.GetReadError(); ++disk) {
        vorbex::LoadDisk(reader, disk, *buffer);
        if (!reader.GetReadError()) {
            succeeded = ExtractEmbeddedFiles(buffer->Bytes(), counter, console) && succeeded;
        }
    }
    if (const std::error_code readError = reader.GetReadError()) {
        console.WriteMessage(vorbex::ReadFailureMessage(image, readError));
        succeeded = false;
    }
    if (const std::error_code error = console.Finish()) {
        console.WriteMessage(vorbex::WriteFailureMessage("standard output", error));
        succeeded = false;
    }
    return succeeded ? 0 : 1;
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
