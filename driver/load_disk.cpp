#include "load_disk.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vorbex {

void SortIdsBySectorNumber(std::span<SectorId> ids) {
    // An insertion sort: stable, for at most 16 IDs, and with no memory taken.
    for (std::size_t i = 1; i < ids.size(); ++i) {
        const SectorId id = ids[i];
        std::size_t j = i;
        for (; j > 0 && ids[j - 1].r > id.r; --j) {
            ids[j] = ids[j - 1];
        }
        ids[j] = id;
    }
}

std::size_t LoadDisk(D88Reader& reader, int index, ImageBuffer& buffer,
                     const SectorLoaded& loaded) {
    const std::span<std::uint8_t> bytes = buffer.Bytes();
    std::span<std::uint8_t> room = bytes;
    // A disk that cannot be selected lists no tracks and so loads nothing.
    reader.SelectDisk(index);
    // Once the buffer is full, or a read has failed, the rest of the disk
    // cannot change what the buffer holds.
    for (int track = kFirstLoadedTrack;
         track <= kLastLoadedTrack && !room.empty() && !reader.GetReadError(); ++track) {
        std::array<SectorId, kMaxIdsPerTrack> ids;
        const int listed = reader.ReadTrackIds(track, ids) / static_cast<int>(sizeof(SectorId));
        const std::span<SectorId> sorted(ids.data(), static_cast<std::size_t>(listed));
        SortIdsBySectorNumber(sorted);
        if (!sorted.empty()) {
            reader.SetSectorRange(sorted.front().r, sorted.back().r);
        }
        for (const SectorId& id : sorted) {
            const std::span<std::uint8_t> dest = room.first(SectorRequest(id.n, room.size()));
            const int got = reader.ReadSector(track, id.c, id.h, id.r, id.n, dest);
            const std::size_t length =
                std::min(static_cast<std::size_t>(std::max(got, 0)), dest.size());
            if (loaded) {
                loaded(track, id, bytes.size() - room.size(), length);
            }
            room = room.subspan(length);
        }
    }
    return bytes.size() - room.size();
}

}  // namespace vorbex
