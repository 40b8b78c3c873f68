// Files as the operating system gives them: the image and the output files.
#ifndef VORBEX_PLATFORM_FILE_H
#define VORBEX_PLATFORM_FILE_H

#include <cstdint>
#include <span>
#include <string>
#include <system_error>
#include <utility>

#include "vorbex/path.h"

namespace vorbex {

struct ReadResult {
    std::size_t count = 0;  // bytes stored at the start of the destination
    std::error_code error;  // why fewer came than asked for; clear at the end of the file
};

// An open file, closed when the object goes.
class File {
  public:
    File() = default;
    ~File() { (void)Close(); }
    File(File&& other) noexcept { *this = std::move(other); }
    File& operator=(File&& other) noexcept {
        (void)Close();
        handle_ = std::exchange(other.handle_, -1);
        randomAccess_ = other.randomAccess_;
        return *this;
    }

    // Opens `path` for reading. A folder is refused.
    [[nodiscard]] static File Open(const PathChar* path, std::error_code& error);

    // A new file for writing at `path`, which nothing may hold yet
    // (file_exists when the name is taken).
    [[nodiscard]] static File CreateNew(const char* path, std::error_code& error);

    bool IsOpen() const { return handle_ != -1; }

    // True for a regular file or a disk, which give the same bytes at any
    // offset; pipes and character devices give theirs once.
    bool IsRandomAccess() const { return randomAccess_; }

    // Reads from `offset` on, or the next bytes of a stream; fewer bytes than
    // asked only at the end of the file or on a failure.
    [[nodiscard]] ReadResult ReadAt(std::uint64_t offset, std::span<std::uint8_t> dest);
    [[nodiscard]] ReadResult Read(std::span<std::uint8_t> dest);

    // The length of a random-access file; 0 when it cannot be told.
    [[nodiscard]] std::uint64_t Size() const;

    // Writes all of `data` after what was written before.
    [[nodiscard]] std::error_code Append(std::span<const std::uint8_t> data);

    // A failure can mean that written data never reached the disk.
    [[nodiscard]] std::error_code Close();

  private:
    std::intptr_t handle_ = -1;  // a descriptor, or a Windows HANDLE
    bool randomAccess_ = false;
};

// Removes `path` by the one system call, as a signal handler may.
void RemoveFileNow(const char* path);

// Renames `from` onto `to`, replacing a file or symbolic link of that name.
[[nodiscard]] std::error_code RenameOnto(const std::string& from, const std::string& to);

long ProcessId();

// Fills each of standard input, output and error that the caller closed with
// the null device, opened so that using it fails as the closed one would,
// before anything else is opened: else the image or a file being written
// would take its number, and the names printed would go into it.
void KeepStandardDescriptors();

}  // namespace vorbex

#endif  // VORBEX_PLATFORM_FILE_H
