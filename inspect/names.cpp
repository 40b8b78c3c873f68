/*
 * Turns a disk name's raw bytes into printable UTF-8 for the reports, and any bytes into lowercase
 * hex. Readable tries a two-byte Shift_JIS character first, then printable ASCII, then half-width
 * katakana, and escapes anything else as \xHH.
 */
#include "report.h"
#include "shift_jis.h"

namespace vorbex::inspect {

namespace {

// U+FF61 + (byte - 0xA1): JIS X 0201's half-width katakana.
std::string HalfWidthKana(unsigned char byte) {
    // Example: byte 0xB1 gives U+FF61 + 0x10 = U+FF71, written as the three UTF-8 bytes EF BD B1.
    const unsigned code = 0xFF61 + (byte - 0xA1u);
    return {static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
            static_cast<char>(0x80 | (code & 0x3F))};
}

bool IsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

std::string Hex(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

std::string Readable(std::string_view name) {
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        // A lead byte is only tried as a pair when a byte follows it; if the pair does not decode,
        // the lead byte is escaped on its own and the next byte is read afresh.
        std::string pair = i + 1 < name.size() && IsLeadByte(b)
                               ? DecodeShiftJisPair(name.substr(i, 2))
                               : std::string();
        if (!pair.empty()) {
            text += pair;
            ++i;
        } else if (b >= 0x20 && b < 0x7F && b != '\\') {
            text += static_cast<char>(b);
        } else if (b >= 0xA1 && b <= 0xDF) {
            text += HalfWidthKana(b);
        } else {
            text += "\\x" + Hex(name.substr(i, 1));
        }
    }
    return text;
}

}  // namespace vorbex::inspect
