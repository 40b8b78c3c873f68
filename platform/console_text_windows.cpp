/*
 * Converts text for the Windows console and for messages: WriteText widens UTF-8 to UTF-16 for a
 * console, DisplayName narrows UTF-16 paths, and ReasonText re-encodes ANSI-code-page messages.
 */
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "console_text.h"

namespace vorbex {

namespace {

// `text` in code page `codePage` as UTF-16; anything not valid there
// becomes U+FFFD.
std::wstring Widen(std::string_view text, UINT codePage) {
    // No code page yields more than one UTF-16 unit per byte, so the buffer is never short; the
    // returned count trims it, and a failure leaves it empty.
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            static_cast<int>(wide.size()))));
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    // Three bytes per UTF-16 unit always suffice, since a surrogate pair needs four of its six.
    std::string text(3 * wide.size(), '\0');
    text.resize(static_cast<std::size_t>(
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                            static_cast<int>(text.size()), nullptr, nullptr)));
    return text;
}

}  // namespace

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

void WriteText(std::FILE* stream, std::string_view text) {
    HANDLE console = GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    // This fails for a file or pipe, which then gets the UTF-8 bytes unchanged.
    if (!GetConsoleMode(console, &mode)) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    const std::wstring wide = Widen(text, CP_UTF8);
    // Text stdio still buffers must come out before this, not after it.
    std::fflush(stream);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

std::string DisplayName(const PathString& path) {
    return Utf8(path);
}

// The C library's and the system's words come in the ANSI code page.
std::string ReasonText(std::error_code error) {
    return Utf8(Widen(error.message(), CP_ACP));
}

}  // namespace vorbex
