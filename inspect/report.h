// The two forms of the report on one image: lines for a person, and one
// JSON object for scripts.
#ifndef VORBEX_INSPECT_REPORT_H
#define VORBEX_INSPECT_REPORT_H

#include <string>
#include <string_view>

#include "inspection.h"

namespace vorbex::inspect {

// `path` is the image's name as UTF-8 text; `failure` the message of a read
// that failed, else empty.
std::string TextReport(std::string_view path, const Inspection& inspection,
                       std::string_view failure);
std::string JsonReport(std::string_view path, const Inspection& inspection,
                       std::string_view failure);

// A JSON line for an image that could not be opened.
std::string JsonFailure(std::string_view path, std::string_view failure);

// A disk name's bytes as text: ASCII and half-width katakana as they are,
// the rest of Shift_JIS decoded where the system can, else as \xHH.
std::string Readable(std::string_view name);

std::string Hex(std::string_view bytes);

}  // namespace vorbex::inspect

#endif  // VORBEX_INSPECT_REPORT_H
