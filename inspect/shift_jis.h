// A Shift_JIS decoder: on Windows the system's own (code page 932 is always
// there); elsewhere a statically linked program has no character-set
// conversions at all, so only the kana and full-width rows are decoded.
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
