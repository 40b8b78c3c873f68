// Every text the command writes to standard error.
#ifndef VORBEX_DRIVER_MESSAGES_H
#define VORBEX_DRIVER_MESSAGES_H

#include <string>
#include <string_view>
#include <system_error>

#include "vorbex/d88_reader.h"

namespace vorbex {

// "Usage: vorbex [d88file]" and a newline.
std::string UsageMessage();

// "ファイルをオープンできません" and a newline, as Shift_JIS bytes whatever
// the terminal's character set.
std::string OpenFailureMessage();

// The rest are UTF-8 text, each a line.
// "vorbex: cannot write NAME: REASON".
std::string WriteFailureMessage(std::string_view name, std::error_code error);

// "vorbex: cannot read IMAGE: REASON"; "vorbex: out of memory" when that
// was the reason.
std::string ReadFailureMessage(const PathChar* image, const ReadError& error);

// The REASON of that message: the system's, or what the limit on a stream is.
std::string ReadFailureReason(const ReadError& error);

// "vorbex: cannot write standard output: REASON".
std::string StdoutFailureMessage(std::error_code error);

// "vorbex: out of memory". A view of a constant, so that it can be printed
// when nothing more can be allocated.
std::string_view OutOfMemoryMessage();

}  // namespace vorbex

#endif  // VORBEX_DRIVER_MESSAGES_H
