#include "shift_jis.h"

namespace vorbex::inspect {

// With no conversion table to hand, the rows of JIS X 0208 that run in
// Unicode's own order are worked out: the ideographic space, the long vowel
// mark, full-width digits and Latin letters, hiragana and katakana, which
// are what most disk names hold. Kanji and symbols stay escaped.
std::string DecodeShiftJisPair(std::string_view pair) {
    const unsigned code = static_cast<unsigned>(static_cast<unsigned char>(pair[0])) << 8 |
                          static_cast<unsigned char>(pair[1]);
    unsigned u = 0;
    if (code == 0x8140) {
        u = 0x3000;
    } else if (code == 0x815B) {
        u = 0x30FC;
    } else if (code >= 0x824F && code <= 0x8258) {
        u = 0xFF10 + (code - 0x824F);
    } else if (code >= 0x8260 && code <= 0x8279) {
        u = 0xFF21 + (code - 0x8260);
    } else if (code >= 0x8281 && code <= 0x829A) {
        u = 0xFF41 + (code - 0x8281);
    } else if (code >= 0x829F && code <= 0x82F1) {
        u = 0x3041 + (code - 0x829F);
    } else if (code >= 0x8340 && code <= 0x8396 && code != 0x837F) {
        // The trail byte skips 0x7F.
        u = 0x30A1 + (code - 0x8340) - (code > 0x837F ? 1 : 0);
    } else {
        return {};
    }
    return {static_cast<char>(0xE0 | u >> 12), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
            static_cast<char>(0x80 | (u & 0x3F))};
}

}  // namespace vorbex::inspect
