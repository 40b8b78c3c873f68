/*
 * Each write to standard output clears errno first, so NoteFailure can tell a reported cause from
 * a silent one; only the first failure is kept, and the flush in Finish can still record one when
 * no earlier line failed.
 */
#include "console.h"

#include <cerrno>
#include <cstdio>

#include "console_text.h"

namespace vorbex {

Console::Console() : flushEachLine_(!IsTerminal(stdout)) {}

void Console::PrintLine(std::string_view line) {
    // Zeroed so that a value left by an earlier call is not taken as the cause of this failure.
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
        std::fputc('\n', stdout) == EOF || (flushEachLine_ && std::fflush(stdout) != 0)) {
        NoteFailure();
    }
}

void Console::FlushStdout() {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        NoteFailure();
    }
}

void Console::NoteFailure() {
    // Some C libraries fail a stream without saying why.
    if (!stdoutError_) {
        stdoutError_ = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
    }
}

void Console::WriteError(std::string_view bytes) {
    FlushStdout();
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

void Console::WriteMessage(std::string_view text) {
    FlushStdout();
    WriteText(stderr, text);
}

std::error_code Console::Finish() {
    FlushStdout();
    return stdoutError_;
}

}  // namespace vorbex
