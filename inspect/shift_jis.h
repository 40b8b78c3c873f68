// The system's own Shift_JIS decoder, where it has one a program may count
// on: Windows always has code page 932; a statically linked program on
// Linux has no character-set conversions at all.
#ifndef VORBEX_INSPECT_SHIFT_JIS_H
#define VORBEX_INSPECT_SHIFT_JIS_H

#include <string>
#include <string_view>

namespace vorbex::inspect {

// The two-byte Shift_JIS character `pair` as UTF-8, or empty when it is no
// character or cannot be decoded here.
std::string DecodeShiftJisPair(std::string_view pair);

}  // namespace vorbex::inspect

#endif  // VORBEX_INSPECT_SHIFT_JIS_H
