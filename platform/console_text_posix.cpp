#include <unistd.h>

#include <cstdio>

#include "console_text.h"

namespace vorbex {

bool StdoutIsTerminal() {
    return isatty(STDOUT_FILENO) != 0;
}

void WriteErrorText(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string DisplayName(const PathString& path) {
    return path;
}

std::string ReasonText(std::error_code error) {
    return error.message();
}

}  // namespace vorbex
