// The sector headers of the tracks walked last, by where each track starts:
// a listing walks a track's headers, and so does every sector read on it. Of
// a sector much larger than the part read (a track spread thin over the
// image), that part is kept too, or the ring would fetch it on every visit.
#ifndef VORBEX_READER_TRACK_MEMO_H
#define VORBEX_READER_TRACK_MEMO_H

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "image_cache.h"
#include "vorbex/d88_reader.h"

namespace vorbex {

class TrackMemo {
  public:
    static constexpr int kMaxHeaders = 16;  // as many as an ID listing takes
    static constexpr std::size_t kMaxTracks = 64;
    static constexpr std::size_t kMaxKept = 1024;  // data bytes kept of a sector

    // The kept bytes are not cleared: only those kept are read.
    TrackMemo()
        : kept_(
              std::make_unique_for_overwrite<std::uint8_t[]>(kMaxTracks * kMaxHeaders * kMaxKept)) {
    }

    // Forgets every track, for another image.
    void Clear() {
        tracks_ = {};
        last_ = 0;
        next_ = 0;
    }

    // A walk over the sector headers of the track whose first header is at
    // `start`: from the memo as far as it goes, then from the cache.
    class Walk {
      public:
        Walk(TrackMemo& memo, ImageCache& cache, std::int64_t start);
        // The next header, or nullptr where one is cut short.
        const SectorHeader* Next();
        // Copies the first dest.size() data bytes of the header Next gave
        // last; returns how many it could read.
        std::size_t Data(std::span<std::uint8_t> dest);

      private:
        TrackMemo& memo_;
        ImageCache& cache_;
        std::size_t track_;
        int i_ = -1;
        const SectorHeader* last_ = nullptr;
        SectorHeader past_{};  // a header past the ones kept
    };

  private:
    struct Track {
        std::int64_t start = -1;
        int count = 0;  // headers kept
        std::array<SectorHeader, kMaxHeaders> headers{};
        std::array<std::uint16_t, kMaxHeaders> keptLength{};
    };

    std::array<Track, kMaxTracks> tracks_;
    std::size_t last_ = 0;                  // the track walked last
    std::size_t next_ = 0;                  // the one a new track takes, round and round
    std::unique_ptr<std::uint8_t[]> kept_;  // kMaxKept bytes for each header of each track
};

}  // namespace vorbex

#endif  // VORBEX_READER_TRACK_MEMO_H
