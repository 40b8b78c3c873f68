// The image's bytes by position, kept in a fixed ring of pages taken when the
// image is opened, the oldest making room for new ones: the reader asks for
// the same bytes again and again, walking a track's headers, then reading its
// sectors by number, and many track-table entries may point at one track.
#ifndef VORBEX_READER_IMAGE_CACHE_H
#define VORBEX_READER_IMAGE_CACHE_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "file.h"
#include "page_memory.h"
#include "vorbex/d88_reader.h"

namespace vorbex {

// Where the cache takes the bytes of an image from: a file by its path, or,
// in the tests and the fuzzers, an image made up as it is read.
class ImageSource {
  public:
    virtual ~ImageSource() = default;

    // Copies the image's bytes from `offset` on into `dest`, as many as fit.
    // Fewer come only at the end of the image or on a failure.
    [[nodiscard]] virtual ReadResult ReadAt(std::uint64_t offset, std::span<std::uint8_t> dest) = 0;
    [[nodiscard]] virtual std::uint64_t Size() = 0;
};

// The image at `path`, read as its kind of file needs: a regular file or a
// disk where the reader asks, anything else whole into memory at the first
// read (up to `streamLimit` bytes; a longer stream fails every read with
// file_too_large). Null when the path cannot be opened.
std::unique_ptr<ImageSource> OpenImageFile(const PathChar* path, std::uint64_t streamLimit);

class ImageCache {
  public:
    static constexpr std::size_t kPageSize = 4096;
    static constexpr std::size_t kRingPages = 512;  // 2 MiB: one huge page

    // A ring of `ringPages` pages (1 to 65535) over `source`. When its memory
    // cannot be had, every read fails with not_enough_memory.
    ImageCache(std::unique_ptr<ImageSource> source, std::size_t ringPages);

    // Forgets the image read so far and reads `source` in the same memory.
    void Reopen(std::unique_ptr<ImageSource> source);
    std::size_t Pages() const { return pages_; }

    // Copies the bytes from image position `pos` on into `dest`; returns how
    // many: fewer at the end of the image or on a failure.
    std::size_t ReadAt(std::int64_t pos, std::span<std::uint8_t> dest) {
        // Most reads fall in the page the last one ended in.
        const auto at = static_cast<std::uint64_t>(pos);
        if (pos >= 0 && !dest.empty() && at / kPageSize == lastPage_ &&
            at % kPageSize + dest.size() <= lastLength_) {
            std::memcpy(dest.data(), lastData_ + at % kPageSize, dest.size());
            return dest.size();
        }
        return ReadThrough(pos, dest);
    }

    // As ReadAt, past the ring: for the lone disk headers, which would only
    // push out pages the tracks need.
    std::size_t ReadUncached(std::int64_t pos, std::span<std::uint8_t> dest);

    std::uint64_t Size() { return source_->Size(); }

    // The first failed read (the end of the image is none).
    std::error_code Error() const { return error_; }

  private:
    static constexpr std::size_t kNone = SIZE_MAX;

    std::size_t ReadThrough(std::int64_t pos, std::span<std::uint8_t> dest);
    // The slot holding `page`, or kNone.
    std::size_t Find(std::uint64_t page) const;
    // The bytes of `page` that are the image's: all but at its end.
    std::size_t Length(std::uint64_t page) const;
    // Fetches `page` and as many after it as read-ahead asks, at least
    // `wanted` in all. False when not even `page` came.
    bool Fetch(std::uint64_t page, std::size_t wanted);

    std::unique_ptr<ImageSource> source_;
    std::size_t pages_;
    PageMemory ring_;
    std::vector<std::uint64_t> slotPage_;  // the page each slot holds, or none
    // The slot of a page, by the page's low bits; a slot whose page has
    // changed since does not count.
    std::vector<std::uint16_t> pageSlot_;
    // The rest is set afresh by Reopen.
    std::size_t head_;        // the slot the next fetch fills
    std::uint64_t nextPage_;  // the page after the last fetch
    std::size_t readAhead_;   // pages the next fetch takes
    std::uint64_t lastPage_;  // the page the last read ended in, its data and length
    const std::uint8_t* lastData_;
    std::size_t lastLength_;
    // The lowest page a fetch failed at: read-ahead stops short of it, and no
    // read asks for it again, as on a failing disk a try may take seconds.
    std::uint64_t failedPage_;
    std::uint64_t end_;  // the end of the image, once a fetch has met it
    std::error_code error_;
};

// The reader opened on any source with a ring of any size, for the tests and
// the fuzzers: images made up as they are read, small rings that go round.
struct ReaderSeam {
    static bool Open(D88Reader& reader, std::unique_ptr<ImageSource> source,
                     std::size_t ringPages = ImageCache::kRingPages) {
        return reader.OpenSource(std::move(source), ringPages);
    }
};

}  // namespace vorbex

#endif  // VORBEX_READER_IMAGE_CACHE_H
