// Every text the command writes: the names of the output files, and to
// standard error the first two messages as bytes, the rest as UTF-8 text,
// each a line.
#ifndef VORBEX_DRIVER_MESSAGES_H
#define VORBEX_DRIVER_MESSAGES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "vorbex/d88_reader.h"

namespace vorbex {

// "ZT" and the counter, at least three digits: ZT000, ZT999, ZT1000.
std::string OutputName(std::int32_t counter);

std::string UsageMessage();

// "ファイルをオープンできません" and a newline, as Shift_JIS bytes whatever
// the terminal's character set.
std::string OpenFailureMessage();

std::string WriteFailureMessage(std::string_view name, std::error_code error);

// The message for a failed read of `image`: only OutOfMemoryMessage when
// that was the reason.
std::string ReadFailureMessage(const PathChar* image, std::error_code error);

// Its reason: the system's, or what the limit on a stream is.
std::string ReadFailureReason(std::error_code error);

std::string StdoutFailureMessage(std::error_code error);

// A view of a constant, so that it can be printed when nothing more can be
// allocated.
std::string_view OutOfMemoryMessage();

}  // namespace vorbex

#endif  // VORBEX_DRIVER_MESSAGES_H
