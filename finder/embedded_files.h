// Finding the embedded files in a loaded buffer. A block starts one when its
// first six little-endian words pass the signature test; the file ends at the
// first block, counting from w5 / kBlockSize blocks on, whose last three bytes
// are zero, and runs for at most kMaxFileBlocks blocks.
#ifndef VORBEX_FINDER_EMBEDDED_FILES_H
#define VORBEX_FINDER_EMBEDDED_FILES_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorbex {

inline constexpr std::size_t kBlockSize = 1024;
inline constexpr std::size_t kMaxFileBlocks = 12;
inline constexpr std::size_t kSignatureSize = 12;

struct EmbeddedFile {
    std::size_t offset;  // byte offset of the starting block
    std::size_t length;  // whole blocks, 1024 to 12288 bytes
};

// A block whose header passes the test but that starts no file.
struct NearMiss {
    enum Kind { kNoEnd, kPastBuffer, kNotAStart };
    std::size_t block;
    Kind kind;  // no end within twelve blocks; the end search would leave the
                // buffer; one of the last eight blocks, which never start one
};

// True when the six words of `header` rise strictly and the first is a
// multiple of 16 below 4096.
[[nodiscard]] bool PassesSignature(std::span<const std::uint8_t, kSignatureSize> header);

// Every embedded file in `buffer`, in ascending block order. Starting blocks
// run up to the ninth block from the end, and those of a file found are
// scanned too, so files may overlap. A candidate whose end search would look
// past the buffer is dropped: only bytes in the buffer are ever reported. With
// `misses`, each block that passes the test but starts no file is added there.
[[nodiscard]] std::vector<EmbeddedFile> FindEmbeddedFiles(std::span<const std::uint8_t> buffer,
                                                          std::vector<NearMiss>* misses = nullptr);

}  // namespace vorbex

#endif  // VORBEX_FINDER_EMBEDDED_FILES_H
