// The two implementations behind Sha256, declared apart so that the tests can
// hold each one to the published digests whichever the CPU would pick.
#ifndef VORBEX_INSPECT_SHA256_DETAIL_H
#define VORBEX_INSPECT_SHA256_DETAIL_H

#include <array>
#include <cstdint>
#include <span>

namespace vorbex {

[[nodiscard]] std::array<std::uint8_t, 32> Sha256Portable(std::span<const std::uint8_t> data);

// False, leaving `digest` as it was, when the build or the CPU lacks the SHA
// extensions.
[[nodiscard]] bool Sha256Accelerated(std::span<const std::uint8_t> data,
                                     std::array<std::uint8_t, 32>& digest);

}  // namespace vorbex

#endif  // VORBEX_INSPECT_SHA256_DETAIL_H
