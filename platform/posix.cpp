// The POSIX side of every platform header.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console_text.h"
#include "file.h"
#include "page_memory.h"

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

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

void WriteText(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

std::string DisplayName(const PathString& path) {
    return path;
}

std::string ReasonText(std::error_code error) {
    return error.message();
}

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A huge page must start at a multiple of its size: the mapping takes one huge
// page more than it needs and gives back what lies outside the aligned part.
PageMemory::PageMemory(std::size_t bytes) : size_((bytes + kHugePage - 1) / kHugePage * kHugePage) {
    void* area = mmap(nullptr, size_ + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        size_ = 0;
        return;
    }
    auto* begin = static_cast<std::uint8_t*>(area);
    const auto address = reinterpret_cast<std::uintptr_t>(area);
    data_ = begin + ((kHugePage - address % kHugePage) % kHugePage);
    if (data_ > begin) {
        munmap(begin, static_cast<std::size_t>(data_ - begin));
    }
    munmap(data_ + size_, static_cast<std::size_t>(begin + size_ + kHugePage - (data_ + size_)));
#ifdef MADV_HUGEPAGE
    madvise(data_, size_, MADV_HUGEPAGE);
#endif
}

PageMemory::~PageMemory() {
    if (data_ != nullptr) {
        munmap(data_, size_);
    }
}

}  // namespace vorbex
