// Every text the command writes: the output files' names, and to standard
// error the first two messages as bytes, the rest as UTF-8 text, a line each.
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

inline constexpr std::string_view kUsageMessage = "Usage: vorbex [d88file]\n";

// "ファイルをオープンできません" and a newline, as Shift_JIS bytes whatever
// the terminal's character set.
inline constexpr std::string_view kOpenFailureMessage =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76"
    "\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";

// A constant, so that it can be printed when nothing more can be allocated.
inline constexpr std::string_view kOutOfMemoryMessage = "vorbex: out of memory\n";

std::string WriteFailureMessage(std::string_view name, std::error_code error);

// The message for a failed read of `image`: only kOutOfMemoryMessage when
// that was the reason.
std::string ReadFailureMessage(const PathChar* image, std::error_code error);

// Its reason: the system's, or what the limit on a stream is.
std::string ReadFailureReason(std::error_code error);

}  // namespace vorbex

#endif  // VORBEX_DRIVER_MESSAGES_H
