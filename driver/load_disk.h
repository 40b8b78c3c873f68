#ifndef VORBEX_DRIVER_LOAD_DISK_H
#define VORBEX_DRIVER_LOAD_DISK_H

#include <cstddef>
#include <span>
#include <vector>

#include "image_buffer.h"
#include "vorbex/d88_reader.h"

namespace vorbex {

// The disks of an image that are loaded and scanned: the first two.
inline constexpr int kMaxDisksLoaded = 2;
inline constexpr int kFirstLoadedTrack = 5;
inline constexpr int kLastLoadedTrack = 152;
inline constexpr int kMaxIdsPerTrack = 16;

// What a load did, for a report on it.
struct LoadRecord {
    // Each ID listed, in the order loaded: where its data went in the buffer
    // and came from in the image (-1 and length 0 when nothing came).
    struct Sector {
        int track;
        SectorId id;
        std::size_t at;
        std::size_t length;
        std::int64_t imageOffset;
    };
    std::vector<Sector> sectors;
    bool cut = false;  // the buffer filled before the disk ended
};

// Sorts sector IDs by R, ascending as unsigned bytes. Equal R values keep
// their order.
void SortIdsBySectorNumber(std::span<SectorId> ids);

// Selects disk `index` and copies the data of its loaded tracks, each track's
// sectors by ascending sector number, into `buffer` from its first byte on,
// cutting off what does not fit; returns the bytes written. The load stops at
// the first failed read, which the reader then reports: the buffer does not
// hold the disk. With `record`, what went where is kept there.
std::size_t LoadDisk(D88Reader& reader, int index, ImageBuffer& buffer,
                     LoadRecord* record = nullptr);

}  // namespace vorbex

#endif  // VORBEX_DRIVER_LOAD_DISK_H
