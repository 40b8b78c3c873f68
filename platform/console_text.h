// The console's text as each system needs it.
#ifndef VORBEX_PLATFORM_CONSOLE_TEXT_H
#define VORBEX_PLATFORM_CONSOLE_TEXT_H

#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "vorbex/path.h"

namespace vorbex {

bool IsTerminal(std::FILE* stream);

// Writes `text`, UTF-8, to standard output or error: as it is, or as the
// characters it stands for where the stream is a Windows console.
void WriteText(std::FILE* stream, std::string_view text);

// `path` as UTF-8 text for a message (on POSIX, its bytes as they are).
std::string DisplayName(const PathString& path);

// The system's words for `error`, as UTF-8 text.
std::string ReasonText(std::error_code error);

}  // namespace vorbex

#endif  // VORBEX_PLATFORM_CONSOLE_TEXT_H
