#ifndef VORBEX_WRITER_CONSOLE_H
#define VORBEX_WRITER_CONSOLE_H

#include <string_view>
#include <system_error>

namespace vorbex {

// Writes the lines of one run to standard output and error, and remembers
// whether standard output took them: a full disk or a failing device may
// reject them only when the stream is flushed, long after the write.
class Console {
  public:
    Console();

    // Writes `line` and a newline to standard output, flushed at once unless
    // it is a terminal (which takes lines one by one anyway): a run cut off
    // then has printed the name of every file it left.
    void PrintLine(std::string_view line);

    // Writes `bytes` as they are to standard error, after standard output's
    // pending lines, so the two read in order when they go to the same place.
    void WriteError(std::string_view bytes);

    // The same for UTF-8 text, which a Windows console shows as characters.
    void WriteMessage(std::string_view text);

    // Flushes standard output; the first failure of any of its lines.
    [[nodiscard]] std::error_code Finish();

  private:
    void FlushStdout();
    void NoteFailure();

    bool flushEachLine_;
    std::error_code stdoutError_;
};

}  // namespace vorbex

#endif  // VORBEX_WRITER_CONSOLE_H
