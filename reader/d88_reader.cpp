#include "vorbex/d88_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "d88_format.h"
#include "image_cache.h"
#include "track_memo.h"

namespace vorbex {

namespace {

// Lengths and results are ints: a larger destination is used up to this.
int Length(std::span<std::uint8_t> dest) {
    return static_cast<int>(std::min<std::size_t>(dest.size(), std::numeric_limits<int>::max()));
}

}  // namespace

D88Reader::D88Reader() = default;
D88Reader::~D88Reader() = default;

std::error_code D88Reader::GetReadError() const {
    return cache ? cache->Error() : std::error_code();
}

std::uint64_t D88Reader::GetImageSize() {
    return cache ? cache->Size() : 0;
}

bool D88Reader::Open(const PathChar* path) {
    if (path != nullptr) {
        return OpenSource(OpenImageFile(path, kStreamLimit), ImageCache::kRingPages);
    }
    cache.reset();
    diskCount = 0;
    mediaType = -1;
    return true;
}

bool D88Reader::OpenSource(std::unique_ptr<ImageSource> source, std::size_t ringPages) {
    if (!source) {
        cache.reset();
        return false;
    }
    // An image opened after another takes over its memory: a whole archive is
    // read with one reader, and fresh memory costs more than the reading.
    if (cache && cache->Pages() == ringPages) {
        cache->Reopen(std::move(source));
        trackMemo->Clear();
    } else {
        cache = std::make_unique<ImageCache>(std::move(source), ringPages);
        trackMemo = std::make_unique<TrackMemo>();
    }
    std::int64_t offset = 0;
    std::uint8_t header[kDiskHeaderSize];
    for (diskCount = 0; diskCount < kMaxDisks; ++diskCount) {
        diskOffsets[diskCount] = static_cast<std::int32_t>(offset);
        if (cache->ReadUncached(offset, header) < sizeof header) {
            break;
        }
        // A step that leaves the range of a file offset ends the walk.
        offset += d88::Le32(header + d88::kDiskSizeOffset);
        if (offset > std::numeric_limits<std::int32_t>::max()) {
            ++diskCount;
            break;
        }
    }
    return true;
}

bool D88Reader::SelectDisk(int index) {
    if (!cache) {
        return false;
    }
    diskOffset = -1;
    mediaType = -1;
    writeProtect = -1;
    diskSize = 0;
    std::memset(diskName, 0, sizeof diskName);
    if (index < 0 || index >= diskCount) {
        return false;
    }
    // Read whole when the disk was counted; should the file have shrunk
    // since, the rest reads as zeros (absent tracks).
    std::uint8_t header[kDiskHeaderSize] = {};
    diskOffset = diskOffsets[index];
    cache->ReadUncached(diskOffset, header);
    // Offsets and sizes with bit 31 set are negative: no track lies there.
    for (int t = 0; t < kTrackCount; ++t) {
        trackOffsets[t] = static_cast<std::int32_t>(
            d88::Le32(header + d88::kTrackTableOffset + 4 * static_cast<std::size_t>(t)));
    }
    mediaType = header[d88::kMediaTypeOffset];
    writeProtect = header[d88::kWriteProtectOffset];
    diskSize = static_cast<std::int32_t>(d88::Le32(header + d88::kDiskSizeOffset));
    for (int i = 0; i < kDiskNameSize - 1 && header[i] != 0; ++i) {
        diskName[i] = static_cast<char>(header[i]);
    }
    return true;
}

template <typename Visit>
int D88Reader::WalkTrack(int track, std::size_t room, Visit visit) {
    // An offset equal to the disk size is still followed: it may be the start
    // of a track that is cut off.
    const std::int32_t offset = GetTrackOffset(track);
    if (!cache || diskOffset < 0 || offset <= 0 || offset > diskSize) {
        return 0;
    }
    TrackMemo::Walk walk(*trackMemo, *cache, static_cast<std::int64_t>(diskOffset) + offset);
    std::size_t walked = 0;
    for (const SectorHeader* header; walked < room && (header = walk.Next()) != nullptr;) {
        if (!visit(walked++, *header, walk) || walked == header->sectorCount) {
            break;
        }
    }
    return static_cast<int>(walked);
}

int D88Reader::ReadTrackIds(int track, std::span<SectorId> ids) {
    const auto store = [&](std::size_t i, const SectorHeader& header, TrackMemo::Walk&) {
        ids[i] = header.id;
        return true;
    };
    return WalkTrack(track, ids.size(), store) * static_cast<int>(sizeof(SectorId));
}

int D88Reader::ReadTrackHeaders(int track, std::span<SectorHeader> headers) {
    const auto store = [&](std::size_t i, const SectorHeader& header, TrackMemo::Walk&) {
        headers[i] = header;
        return true;
    };
    return WalkTrack(track, headers.size(), store);
}

int D88Reader::ReadSector(int track, int c, int h, int r, int n, std::span<std::uint8_t> dest) {
    int count = 0;
    const auto read = [&](std::size_t, const SectorHeader& header, TrackMemo::Walk& walk) {
        // Unlike a listing, the search ends at a sector count of 0. An
        // argument outside 0 to 255 matches no byte.
        const SectorId& id = header.id;
        if (header.sectorCount == 0 || id.c != c || id.h != h || id.r != r || id.n != n) {
            return header.sectorCount != 0;
        }
        count = std::min<int>(header.dataSize, Length(dest));
        const std::span<std::uint8_t> data = dest.first(static_cast<std::size_t>(count));
        // Data cut off by the end of the file still takes its room, so
        // later sectors keep their place; it reads as zeros.
        const std::size_t got = walk.Data(data);
        std::fill(data.begin() + static_cast<std::ptrdiff_t>(got), data.end(), std::uint8_t{0});
        lastSectorOffset = header.dataOffset;
        return false;
    };
    WalkTrack(track, SIZE_MAX, read);
    return count;
}

int D88Reader::ReadSectors(int track, int c, int h, int r, int n, std::span<std::uint8_t> dest) {
    const auto len = static_cast<std::size_t>(Length(dest));
    std::size_t total = 0;
    while (total < len) {
        const std::size_t step = SectorRequest(n, len - total);
        if (ReadSector(track, c, h, r, n, dest.subspan(total, step)) < static_cast<int>(step)) {
            return static_cast<int>(total);
        }
        total += step;
        // A sector was found, so c, h and r are bytes and track is below
        // kTrackCount: none of these steps can overflow.
        if (r == lastSector) {
            ++track;
            c += h == 0 ? 0 : 1;
            h = h == 0 ? 1 : 0;
            r = firstSector;
        } else {
            ++r;
        }
    }
    return static_cast<int>(total);
}

}  // namespace vorbex
