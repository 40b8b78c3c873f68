// The Windows side of every platform header.
#include <io.h>
#include <process.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "console_text.h"
#include "file.h"
#include "page_memory.h"

namespace vorbex {

namespace {

std::error_code LastError() {
    return {static_cast<int>(GetLastError()), std::system_category()};
}

HANDLE Handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// A path whose full form does not fit MAX_PATH becomes that full form behind
// \\?\, which the system takes at any length; shorter ones stay as they are,
// with the classic handling of `/`, `.`, `..` and trailing dots and spaces.
std::wstring LongPath(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\") ||
        path.starts_with(L"\\??\\")) {
        return path;
    }
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (needed == 0 || written == 0 || written >= needed || written < MAX_PATH) {
        return path;
    }
    full.resize(written);
    return full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
}

// Calls `transfer(done, chunk, &moved)`, which moves up to `chunk` bytes (at
// most 1 GiB) after the first `done`, until `size` bytes have gone, the file
// ends, or a call fails. The end of a file read at an offset, and the writer
// of a pipe closing its end, are ends, not failures.
template <typename Transfer>
ReadResult Repeat(std::size_t size, Transfer transfer) {
    ReadResult result;
    while (result.count < size) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size - result.count, 1u << 30));
        DWORD moved = 0;
        if (!transfer(result.count, chunk, &moved)) {
            const DWORD failure = GetLastError();
            if (failure != ERROR_HANDLE_EOF && failure != ERROR_BROKEN_PIPE) {
                result.error = {static_cast<int>(failure), std::system_category()};
            }
            break;
        }
        if (moved == 0) {
            break;
        }
        result.count += moved;
    }
    return result;
}

// `text` in code page `codePage` as UTF-16; anything not valid there
// becomes U+FFFD.
std::wstring Widen(std::string_view text, UINT codePage) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    std::string text(3 * wide.size(), '\0');
    text.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                            static_cast<int>(text.size()), nullptr, nullptr)));
    return text;
}

}  // namespace

std::error_code File::Close() {
    const std::intptr_t handle = std::exchange(handle_, -1);
    return handle == -1 || CloseHandle(Handle(handle)) ? std::error_code() : LastError();
}

File File::Open(const PathChar* path, std::error_code& error) {
    File file;
    if (path == nullptr || *path == L'\0') {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return file;
    }
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open.
    HANDLE handle = CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return file;
    }
    file.handle_ = reinterpret_cast<std::intptr_t>(handle);
    file.randomAccess_ = GetFileType(handle) == FILE_TYPE_DISK;
    error.clear();
    return file;
}

// The output files have names of the tool's own, all ASCII. The writer
// passes over a name that is taken, whichever way the system says so.
File File::CreateNew(const char* path, std::error_code& error) {
    File file;
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD failure = GetLastError();
        error = failure == ERROR_FILE_EXISTS || failure == ERROR_ALREADY_EXISTS
                    ? std::make_error_code(std::errc::file_exists)
                    : std::error_code(static_cast<int>(failure), std::system_category());
        return file;
    }
    file.handle_ = reinterpret_cast<std::intptr_t>(handle);
    error.clear();
    return file;
}

ReadResult File::ReadAt(std::uint64_t offset, std::span<std::uint8_t> dest) {
    return Repeat(dest.size(), [&](std::size_t done, DWORD chunk, DWORD* got) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        return ReadFile(Handle(handle_), dest.data() + done, chunk, got, &at);
    });
}

ReadResult File::Read(std::span<std::uint8_t> dest) {
    return Repeat(dest.size(), [&](std::size_t done, DWORD chunk, DWORD* got) {
        return ReadFile(Handle(handle_), dest.data() + done, chunk, got, nullptr);
    });
}

std::uint64_t File::Size() const {
    LARGE_INTEGER size{};
    return GetFileSizeEx(Handle(handle_), &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

std::error_code File::Append(std::span<const std::uint8_t> data) {
    const ReadResult wrote = Repeat(data.size(), [&](std::size_t done, DWORD chunk, DWORD* moved) {
        return WriteFile(Handle(handle_), data.data() + done, chunk, moved, nullptr);
    });
    return wrote.count < data.size() && !wrote.error ? std::make_error_code(std::errc::io_error)
                                                     : wrote.error;
}

void RemoveFileNow(const char* path) {
    _unlink(path);
}

// The C library's rename does not replace an existing file on Windows.
std::error_code RenameOnto(const std::string& from, const std::string& to) {
    std::error_code failure;
    std::filesystem::rename(from, to, failure);
    return failure;
}

long ProcessId() {
    return _getpid();
}

void KeepStandardDescriptors() {
    // Windows gives a new file a handle of its own, never a standard one the
    // caller left unset, so there is nothing to fill.
}

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

void WriteText(std::FILE* stream, std::string_view text) {
    HANDLE console = GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode)) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    const std::wstring wide = Widen(text, CP_UTF8);
    std::fflush(stream);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

std::string DisplayName(const PathString& path) {
    return Utf8(path);
}

// The C library's and the system's words come in the ANSI code page, the
// system's with a line end of their own, which would break the message's line.
std::string ReasonText(std::error_code error) {
    std::string text = Utf8(Widen(error.message(), CP_ACP));
    return text.erase(text.find_last_not_of("\r\n") + 1);
}

// Committed pages read as zeros and take memory only once touched.
PageMemory::PageMemory(std::size_t bytes)
    : data_(static_cast<std::uint8_t*>(
          VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))),
      size_(bytes) {}

PageMemory::~PageMemory() {
    if (data_ != nullptr) {
        VirtualFree(data_, 0, MEM_RELEASE);
    }
}

}  // namespace vorbex
