/*
 * On POSIX nothing is converted: text goes straight to the stream, a path is shown as its bytes,
 * and an error as its library message.
 */
#include <unistd.h>

#include <cstdio>

#include "console_text.h"

namespace vorbex {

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

}  // namespace vorbex
