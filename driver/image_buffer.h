#ifndef VORBEX_DRIVER_IMAGE_BUFFER_H
#define VORBEX_DRIVER_IMAGE_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "embedded_files.h"
#include "page_memory.h"

namespace vorbex {

// The memory a disk's tracks are gathered into for the scan: 1232 blocks, 154
// tracks of eight 1024-byte sectors. Zero when made; a load leaves what lies
// past its last byte, so a second disk still shows the first's later data.
class ImageBuffer {
  public:
    static constexpr std::size_t kSize = kBlockSize * 1232;

    // A zeroed buffer, or nullptr when its memory cannot be had.
    [[nodiscard]] static std::unique_ptr<ImageBuffer> Create() {
        std::unique_ptr<ImageBuffer> buffer(new ImageBuffer);
        if (buffer->memory_.data() == nullptr) {
            buffer.reset();
        }
        return buffer;
    }

    std::span<std::uint8_t, kSize> Bytes() {
        return std::span<std::uint8_t, kSize>(memory_.data(), kSize);
    }

  private:
    ImageBuffer() : memory_(kSize) {}

    PageMemory memory_;
};

}  // namespace vorbex

#endif  // VORBEX_DRIVER_IMAGE_BUFFER_H
