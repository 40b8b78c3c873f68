#include "inspection.h"

#include <algorithm>
#include <cstring>

#include "messages.h"
#include "sha256.h"

namespace vorbex::inspect {

namespace {

// Where byte `at` of the buffer came from in `record`'s load, or nullptr.
const LoadRecord::Sector* SectorAt(const LoadRecord& record, std::size_t at) {
    const auto after = std::upper_bound(
        record.sectors.begin(), record.sectors.end(), at,
        [](std::size_t offset, const LoadRecord::Sector& sector) { return offset < sector.at; });
    for (auto it = after; it != record.sectors.begin();) {
        --it;
        if (it->length > 0) {
            return at < it->at + it->length ? &*it : nullptr;
        }
    }
    return nullptr;
}

// Whether the buffer filled before the disk ended: a sector got less than it
// asked for as the buffer was full or filled, or the load stopped at a full
// buffer before its last track.
bool Cut(const LoadRecord& record, std::size_t bytes) {
    for (const LoadRecord::Sector& s : record.sectors) {
        if (s.length == ImageBuffer::kSize - s.at && s.length < SectorRequest(s.id.n, SIZE_MAX)) {
            return true;
        }
    }
    return bytes == ImageBuffer::kSize && record.sectors.back().track < kLastLoadedTrack;
}

File Describe(const std::vector<Disk>& disks, int disk, const EmbeddedFile& found,
              std::span<const std::uint8_t> bytes, std::int32_t counter) {
    File file{OutputName(counter),
              disk,
              found.offset / kBlockSize,
              found.length / kBlockSize,
              Sha256(bytes.subspan(found.offset, found.length)),
              found.offset >= disks[static_cast<std::size_t>(disk)].bytes};
    // Bytes past this disk's load are the last load's that reached them.
    for (int d = disk; d >= 0; --d) {
        const Disk& from = disks[static_cast<std::size_t>(d)];
        if (found.offset < from.bytes) {
            if (const LoadRecord::Sector* sector = SectorAt(from.record, found.offset)) {
                file.track = sector->track;
                file.id = sector->id;
                file.sectorOffset = found.offset - sector->at;
                file.imageOffset =
                    sector->imageOffset + static_cast<std::int64_t>(file.sectorOffset);
            }
            break;
        }
    }
    return file;
}

}  // namespace

namespace {

// One go at the image. With `surveyEarly` each loaded disk is surveyed right
// after its scan, while the reader's ring still holds it; false when such a
// survey met a failed read, since vorbex, which never reads there, would not
// have met it before the next disk.
bool Pass(D88Reader& reader, ImageBuffer& buffer, bool surveyEarly, Inspection& result) {
    result = Inspection{};
    result.imageSize = reader.GetImageSize();
    result.disks.resize(static_cast<std::size_t>(reader.GetDiskCount()));
    std::vector<std::vector<Damage>> perDisk(result.disks.size(), DamageKinds());
    std::vector<bool> surveyed(result.disks.size());
    const auto survey = [&](std::size_t d) {
        SurveyDisk(reader, static_cast<int>(d), result.imageSize, perDisk[d]);
        surveyed[d] = true;
        Disk& disk = result.disks[d];
        disk.offset = reader.GetDiskOffset();
        disk.name = reader.GetDiskName();
        disk.mediaType = reader.GetMediaType();
        disk.size = reader.GetDiskSize();
        disk.writeProtect = reader.GetWriteProtect();
        disk.loaded = d < kMaxDisksLoaded;
    };
    // As vorbex runs: each of the first two disks loaded and scanned in turn,
    // until a read fails. The numbering goes on from disk to disk.
    std::int32_t counter = 0;
    result.readError = reader.GetReadError();
    for (std::size_t d = 0;
         d < std::min<std::size_t>(result.disks.size(), kMaxDisksLoaded) && !result.readError;
         ++d) {
        Disk& disk = result.disks[d];
        const auto loaded = [&](int track, const SectorId& id, std::size_t at, std::size_t length) {
            disk.record.sectors.push_back(
                {track, id, at, length, length > 0 ? reader.GetLastSectorOffset() : -1});
            disk.listed[static_cast<std::size_t>(track)] = true;
        };
        disk.bytes = LoadDisk(reader, static_cast<int>(d), buffer, loaded);
        disk.record.cut = Cut(disk.record, disk.bytes);
        result.readError = reader.GetReadError();
        if (result.readError) {
            break;
        }
        std::vector<NearMiss> misses;
        for (const EmbeddedFile& found : FindEmbeddedFiles(buffer.Bytes(), &misses)) {
            result.files.push_back(
                Describe(result.disks, static_cast<int>(d), found, buffer.Bytes(), counter++));
        }
        for (const NearMiss& miss : misses) {
            result.misses.push_back({static_cast<int>(d), miss});
        }
        if (surveyEarly) {
            survey(d);
            if (reader.GetReadError()) {
                return false;
            }
        }
    }
    for (std::size_t d = 0; d < result.disks.size(); ++d) {
        if (!surveyed[d]) {
            survey(d);
        }
    }
    result.damage = DamageKinds();
    for (const std::vector<Damage>& disk : perDisk) {
        for (std::size_t k = 0; k < disk.size(); ++k) {
            Damage& all = result.damage[k];
            all.count += disk[k].count;
            for (const std::string& place : disk[k].places) {
                if (all.places.size() < kPlacesShown) {
                    all.places.push_back(place);
                }
            }
        }
    }
    return true;
}

}  // namespace

Inspection Inspect(D88Reader& reader, ImageBuffer& buffer, const std::function<bool()>& reopen) {
    Inspection result;
    if (!Pass(reader, buffer, true, result)) {
        // Again from a zero buffer, every survey after the loads.
        std::memset(buffer.Bytes().data(), 0, buffer.Bytes().size());
        if (reopen()) {
            Pass(reader, buffer, false, result);
        }
    }
    return result;
}

}  // namespace vorbex::inspect
