#ifndef VORBEX_DRIVER_LOAD_DISK_H
#define VORBEX_DRIVER_LOAD_DISK_H

#include <cstddef>
#include <functional>
#include <span>

#include "image_buffer.h"
#include "vorbex/d88_reader.h"

namespace vorbex {

// The disks of an image that are loaded and scanned: the first two.
inline constexpr int kMaxDisksLoaded = 2;
inline constexpr int kFirstLoadedTrack = 5;
inline constexpr int kLastLoadedTrack = 152;
inline constexpr int kMaxIdsPerTrack = 16;

// Told of each ID a load lists, in the order loaded, right after its read:
// its track, where its data went in the buffer and how many bytes came.
using SectorLoaded =
    std::function<void(int track, const SectorId& id, std::size_t at, std::size_t length)>;

// Sorts sector IDs by R, ascending as unsigned bytes. Equal R values keep
// their order.
void SortIdsBySectorNumber(std::span<SectorId> ids);

// Selects disk `index` and copies the data of its loaded tracks, each track's
// sectors by ascending sector number, into `buffer` from its first byte on,
// cutting off what does not fit; returns the bytes written. The load stops at
// the first failed read, which the reader then reports: the buffer does not
// hold the disk. With `loaded`, a report can follow what goes where.
std::size_t LoadDisk(D88Reader& reader, int index, ImageBuffer& buffer,
                     const SectorLoaded& loaded = nullptr);

}  // namespace vorbex

#endif  // VORBEX_DRIVER_LOAD_DISK_H
