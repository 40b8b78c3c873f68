/*
 * Converts one pair through code page 932 to a single UTF-16 unit, then that unit to UTF-8; an
 * invalid pair, or one giving two units, yields empty text.
 */
#include <windows.h>

#include "shift_jis.h"

namespace vorbex::inspect {

std::string DecodeShiftJisPair(std::string_view pair) {
    wchar_t wide[2];
    const int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, pair.data(), 2, wide, 2);
    char text[8];
    const int bytes =
        units == 1 ? WideCharToMultiByte(CP_UTF8, 0, wide, 1, text, sizeof text, nullptr, nullptr)
                   : 0;
    return std::string(text, static_cast<std::size_t>(bytes > 0 ? bytes : 0));
}

}  // namespace vorbex::inspect
