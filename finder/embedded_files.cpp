/*
 * Tests the first twelve bytes of each 1024-byte block against the signature, and for a block that
 * passes, walks forward from the block its sixth word points at to the first block ending in three
 * zero bytes; the start block through that one is a file. Both the start loop and the end search
 * are bounded by the block count, so no read leaves the buffer.
 */
#include "embedded_files.h"

#include <algorithm>

namespace vorbex {

namespace {

using Block = std::span<const std::uint8_t, kBlockSize>;

constexpr std::size_t kTrailingNonStartBlocks = 8;

unsigned HeaderWord(std::span<const std::uint8_t, kSignatureSize> header, std::size_t k) {
    // Word k is bytes 2k and 2k+1, low byte first: 0x30 then 0x01 give 0x0130.
    return static_cast<unsigned>(header[2 * k]) | static_cast<unsigned>(header[2 * k + 1]) << 8;
}

bool TailIsZero(Block block) {
    return block[kBlockSize - 3] == 0 && block[kBlockSize - 2] == 0 && block[kBlockSize - 1] == 0;
}

}  // namespace

bool PassesSignature(std::span<const std::uint8_t, kSignatureSize> header) {
    if ((HeaderWord(header, 0) & 0xF00Fu) != 0) {
        return false;
    }
    for (std::size_t k = 1; k < 6; ++k) {
        if (HeaderWord(header, k - 1) >= HeaderWord(header, k)) {
            return false;
        }
    }
    return true;
}

std::vector<EmbeddedFile> FindEmbeddedFiles(std::span<const std::uint8_t> buffer,
                                            std::vector<NearMiss>* misses) {
    std::vector<EmbeddedFile> files;
    const std::size_t blockCount = buffer.size() / kBlockSize;
    const auto block = [&](std::size_t b) {
        return Block(buffer.subspan(b * kBlockSize, kBlockSize));
    };
    // The last blocks are looked at only for the near misses.
    const std::size_t starts = blockCount - std::min(blockCount, kTrailingNonStartBlocks);
    // With misses null the loop stops at starts, so the push to misses below is reached only when
    // a list was given; a buffer of fewer than eight blocks has starts of 0.
    for (std::size_t b = 0; b < (misses != nullptr ? blockCount : starts); ++b) {
        const auto header = block(b).first<kSignatureSize>();
        if (!PassesSignature(header)) {
            continue;
        }
        if (b >= starts) {
            misses->push_back({b, NearMiss::kNotAStart});
            continue;
        }
        // A w5 of 3072 starts the search three blocks on; one of 12288 or more gives k of at least
        // 12, so no file.
        std::size_t k = HeaderWord(header, 5) / kBlockSize;
        while (k < kMaxFileBlocks && b + k < blockCount && !TailIsZero(block(b + k))) {
            ++k;
        }
        if (k < kMaxFileBlocks && b + k < blockCount) {
            files.push_back({b * kBlockSize, (k + 1) * kBlockSize});
        } else if (misses != nullptr) {
            misses->push_back({b, k < kMaxFileBlocks ? NearMiss::kPastBuffer : NearMiss::kNoEnd});
        }
    }
    return files;
}

}  // namespace vorbex
