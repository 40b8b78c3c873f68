// SHA-256, for the digests vorbex-inspect prints.
#ifndef VORBEX_INSPECT_SHA256_H
#define VORBEX_INSPECT_SHA256_H

#include <array>
#include <cstdint>
#include <span>

namespace vorbex {

// SHA-256 (FIPS 180-4) of `data`. On x86-64 it runs on the SHA extensions when
// the CPU has them, and on portable code otherwise.
[[nodiscard]] std::array<std::uint8_t, 32> Sha256(std::span<const std::uint8_t> data);

}  // namespace vorbex

#endif  // VORBEX_INSPECT_SHA256_H
