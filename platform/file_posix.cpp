#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "file.h"

namespace vorbex {

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Calls `transfer(done)`, which moves bytes after the first `done` and
// returns what read(2) or write(2) does, until `size` bytes have gone, the
// file ends, or a call fails other than by a signal.
template <typename Transfer>
ReadResult Repeat(std::size_t size, Transfer transfer) {
    ReadResult result;
    while (result.count < size) {
        const ssize_t moved = transfer(result.count);
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved <= 0) {
            result.error = moved < 0 ? LastError() : std::error_code();
            break;
        }
        result.count += static_cast<std::size_t>(moved);
    }
    return result;
}

}  // namespace

std::error_code File::Close() {
    const int fd = static_cast<int>(std::exchange(handle_, -1));
    return fd < 0 || close(fd) == 0 ? std::error_code() : LastError();
}

File File::Open(const PathChar* path, std::error_code& error) {
    File file;
    // Opening a FIFO waits for its writer, and a signal may cut the wait. An
    // empty path names no file.
    errno = ENOENT;
    while (path != nullptr && *path != '\0' &&
           (file.handle_ = open(path, O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
    }
    struct stat status {};
    if (file.handle_ < 0 || fstat(static_cast<int>(file.handle_), &status) != 0) {
        error = LastError();
        return File();
    }
    if (S_ISDIR(status.st_mode)) {
        error = std::make_error_code(std::errc::is_a_directory);
        return File();
    }
    file.randomAccess_ = S_ISREG(status.st_mode) || S_ISBLK(status.st_mode);
    return file;
}

File File::CreateNew(const char* path, std::error_code& error) {
    File file;
    file.handle_ = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = file.handle_ < 0 ? LastError() : std::error_code();
    return file;
}

// An offset past off_t turns negative, which pread refuses.
ReadResult File::ReadAt(std::uint64_t offset, std::span<std::uint8_t> dest) {
    return Repeat(dest.size(), [&](std::size_t done) {
        return pread(static_cast<int>(handle_), dest.data() + done, dest.size() - done,
                     static_cast<off_t>(offset + done));
    });
}

ReadResult File::Read(std::span<std::uint8_t> dest) {
    return Repeat(dest.size(), [&](std::size_t done) {
        return read(static_cast<int>(handle_), dest.data() + done, dest.size() - done);
    });
}

// A disk's stat shows no size; its end does.
std::uint64_t File::Size() const {
    const off_t end = lseek(static_cast<int>(handle_), 0, SEEK_END);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

std::error_code File::Append(std::span<const std::uint8_t> data) {
    const ReadResult wrote = Repeat(data.size(), [&](std::size_t done) {
        return write(static_cast<int>(handle_), data.data() + done, data.size() - done);
    });
    return wrote.count < data.size() && !wrote.error ? std::make_error_code(std::errc::io_error)
                                                     : wrote.error;
}

void RemoveFileNow(const char* path) {
    unlink(path);
}

std::error_code RenameOnto(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : LastError();
}

long ProcessId() {
    return static_cast<long>(getpid());
}

void KeepStandardDescriptors() {
    // open() takes the lowest free descriptor, so each closed one is filled
    // in turn, opened the wrong way round so that using it fails with EBADF.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int null = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
            if (null >= 0 && null != fd) {
                close(null);
            }
        }
    }
}

}  // namespace vorbex
