// A path in the system's own form: bytes on POSIX, UTF-16 on Windows, never
// the ANSI code page, where a name that does not fit would be changed.
#ifndef VORBEX_PATH_H
#define VORBEX_PATH_H

#include <filesystem>
#include <string>

namespace vorbex {

using PathChar = std::filesystem::path::value_type;
using PathString = std::basic_string<PathChar>;

}  // namespace vorbex

#endif  // VORBEX_PATH_H
