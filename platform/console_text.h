// What the console lines ask of the operating system: whether standard
// output is a terminal, standard error as a Windows console shows it, and
// paths and reasons as UTF-8 text for the messages.
#ifndef VORBEX_PLATFORM_CONSOLE_TEXT_H
#define VORBEX_PLATFORM_CONSOLE_TEXT_H

#include <string>
#include <string_view>
#include <system_error>

#include "vorbex/path.h"

namespace vorbex {

bool StdoutIsTerminal();

// Writes `text`, UTF-8, to standard error: as it is, or as the characters it
// stands for where standard error is a Windows console.
void WriteErrorText(std::string_view text);

// `path` as UTF-8 text for a message (on POSIX, its bytes as they are).
std::string DisplayName(const PathString& path);

// The system's words for `error`, as UTF-8 text.
std::string ReasonText(std::error_code error);

}  // namespace vorbex

#endif  // VORBEX_PLATFORM_CONSOLE_TEXT_H
