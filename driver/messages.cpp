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
    std::snprintf(name, sizeof name, "ZT%03d", static_cast<int>(counter));
    return name;
}

std::string UsageMessage() {
    return "Usage: vorbex [d88file]\n";
}

std::string OpenFailureMessage() {
    return "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76"
           "\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n";
}

std::string WriteFailureMessage(std::string_view name, std::error_code error) {
    return Failure("cannot write " + std::string(name), ReasonText(error));
}

std::string ReadFailureMessage(const PathChar* image, std::error_code error) {
    if (error == std::errc::not_enough_memory) {
        return std::string(OutOfMemoryMessage());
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

std::string StdoutFailureMessage(std::error_code error) {
    return Failure("cannot write standard output", ReasonText(error));
}

std::string_view OutOfMemoryMessage() {
    return "vorbex: out of memory\n";
}

}  // namespace vorbex
