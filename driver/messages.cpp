/*
 * Builds the output names and the command's failure lines, each of which goes through Failure and
 * so reads "vorbex: what: reason" with a newline; a read that failed for lack of memory gives the
 * constant out-of-memory line unchanged instead.
 */
#include "messages.h"

#include <cstdio>

#include "console_text.h"

namespace vorbex {

namespace {

std::string Failure(const std::string& what, const std::string& reason) {
    return "vorbex: " + what + ": " + reason + "\n";
}

}  // namespace

std::string OutputName(std::int32_t counter) {
    char name[16];
    // %03d pads but never cuts: 7 gives ZT007 and 1000 gives ZT1000, and 16 bytes hold "ZT", a
    // sign and ten digits.
    std::snprintf(name, sizeof name, "ZT%03d", static_cast<int>(counter));
    return name;
}

std::string WriteFailureMessage(std::string_view name, std::error_code error) {
    return Failure("cannot write " + std::string(name), ReasonText(error));
}

std::string ReadFailureMessage(const PathChar* image, std::error_code error) {
    if (error == std::errc::not_enough_memory) {
        return std::string(kOutOfMemoryMessage);
    }
    return Failure("cannot read " + DisplayName(image), ReadFailureReason(error));
}

std::string ReadFailureReason(std::error_code error) {
    if (error == std::errc::file_too_large) {
        return "a pipe or device is read only up to its first " +
               std::to_string(D88Reader::kStreamLimit >> 20) + " MiB";
    }
    return error == std::errc::not_enough_memory ? "out of memory" : ReasonText(error);
}

}  // namespace vorbex
