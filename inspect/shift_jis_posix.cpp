#include "shift_jis.h"

namespace vorbex::inspect {

std::string DecodeShiftJisPair(std::string_view /*pair*/) {
    return {};
}

}  // namespace vorbex::inspect
