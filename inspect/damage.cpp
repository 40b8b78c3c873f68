// The damage that explains why an image gives less than it seems to hold:
// every disk's size field and track table, and every track's sector headers
// as the reader walks them.
#include <array>
#include <string>

#include "inspection.h"

namespace vorbex::inspect {

namespace {

// Each value indexes the vector that DamageKinds returns, so the enumerators must stay in the same
// order as the rows of kKinds there.
enum Kind { kSize, kTrackOffset, kOver16, kDuplicate, kDataSize, kCount, kCut, kSizeCode, kMedia };

// Walks stop here: a track of more sectors is noted as such anyway.
constexpr std::size_t kMostHeaders = 64;
// More data than a double-density track can hold (some 6250 bytes a turn,
// gaps and IDs included), so the disk must be high density.
constexpr std::size_t kMostDoubleDensityBytes = 6144;
// Size codes above 6 (8192 bytes) fit no track of any floppy disk.
constexpr int kLargestRealSizeCode = 6;

// Gives a sector ID as, for example, "(C 1 H 0 R 3 N 2)" for use in the places that notes record.
std::string Id(const SectorId& id) {
    return "(C " + std::to_string(id.c) + " H " + std::to_string(id.h) + " R " +
           std::to_string(id.r) + " N " + std::to_string(id.n) + ")";
}

}  // namespace

// Any byte other than the five named ones is written as "0x" and its low eight bits in two
// lowercase hex digits; the Disk default of -1 comes out as "0xff".
std::string MediaName(int mediaType) {
    switch (mediaType) {
        case 0x00:
            return "2D";
        case 0x10:
            return "2DD";
        case 0x20:
            return "2HD";
        case 0x30:
            return "1D";
        case 0x40:
            return "1DD";
        default: {
            const char* hex = "0123456789abcdef";
            return std::string("0x") + hex[(mediaType >> 4) & 15] + hex[mediaType & 15];
        }
    }
}

// Builds one zero-count entry per row, in row order, which is the order that SurveyDisk relies on
// when it writes damage[kind].
std::vector<Damage> DamageKinds() {
    static const char* const kKinds[][2] = {
        {"disk-size", "disk size field disagrees with the file"},
        {"track-offset", "track table entry past the disk or inside its header"},
        {"over-16-sectors", "track lists more than 16 sectors (only 16 load)"},
        {"duplicate-id", "sector ID listed twice on a track"},
        {"data-size", "data size disagrees with the size code"},
        {"sector-count", "sector count disagrees with the headers walked"},
        {"cut", "sector header or data cut by the end of the file"},
        {"size-code", "size code that no real disk uses"},
        {"media-type", "media type disagrees with the tracks' geometry"}};
    std::vector<Damage> kinds;
    for (const auto& [kind, what] : kKinds) {
        kinds.push_back({kind, what, 0, {}});
    }
    return kinds;
}

void SurveyDisk(D88Reader& reader, int disk, std::uint64_t imageSize, std::vector<Damage>& damage) {
    // Every occurrence adds to the count, but only the first kPlacesShown places are kept, so the
    // count can exceed the places listed.
    const auto note = [&damage](Kind kind, const std::string& place) {
        Damage& seen = damage[kind];
        ++seen.count;
        if (seen.places.size() < kPlacesShown) {
            seen.places.push_back(place);
        }
    };
    // The disk must be selected first, since the getters below all report the selected disk.
    reader.SelectDisk(disk);
    const std::string where = "disk " + std::to_string(disk);
    const std::uint32_t size = reader.GetDiskSize();
    // The sum is taken in 64 bits so that a large offset plus size cannot wrap before it is
    // compared with the file size.
    const std::uint64_t end = static_cast<std::uint64_t>(reader.GetDiskOffset()) + size;
    // At most one size note per disk: a zero size, then an overrun (a disk at 1000 with size 500
    // in a 1200-byte file runs 300 bytes past), then trailing bytes, which are checked only after
    // the last disk.
    if (size == 0) {
        note(kSize, where + ": size 0, so every disk after it is this one again");
    } else if (end > imageSize) {
        note(kSize, where + ": size " + std::to_string(size) + " runs " +
                        std::to_string(end - imageSize) + " bytes past the end of the file");
    } else if (disk == reader.GetDiskCount() - 1 && end < imageSize) {
        note(kSize, where + ": the file goes on " + std::to_string(imageSize - end) +
                        " bytes past the last disk");
    }
    // highestTrack stays -1 when no track has a usable offset, which keeps the 2HD media test
    // below from firing on an empty disk.
    int highestTrack = -1;
    std::size_t mostTrackBytes = 0;
    for (int t = 0; t < D88Reader::kTrackCount; ++t) {
        const std::int32_t offset = reader.GetTrackOffset(t);
        const auto track = [&] { return where + " track " + std::to_string(t); };
        // A zero offset is skipped without any note.
        if (offset == 0) {
            continue;
        }
        // A positive offset below the header size is reported as inside the header, and every
        // other rejected offset as past the disk; the track is then not walked.
        if (offset < 0 || static_cast<std::uint32_t>(offset) > size ||
            offset < D88Reader::kDiskHeaderSize) {
            note(kTrackOffset, track() + ": at " + std::to_string(offset) +
                                   (offset > 0 && offset < D88Reader::kDiskHeaderSize
                                        ? ", inside the disk header"
                                        : ", past the disk's " + std::to_string(size) + " bytes"));
            continue;
        }
        // The walk holds at most kMostHeaders headers, so a track that lists more is walked only
        // this far.
        std::array<SectorHeader, kMostHeaders> headers;
        const auto walked = static_cast<std::size_t>(reader.ReadTrackHeaders(t, headers));
        // Tracks run in increasing order, so this ends as the highest track with a usable offset.
        highestTrack = t;
        // A walk ends where a header's sector count says, at the room, or at
        // a header cut short.
        if (walked < kMostHeaders && (walked == 0 || walked != headers[walked - 1].sectorCount)) {
            note(kCut, track() + ": sector header " + std::to_string(walked) + " is cut short");
        }
        if (walked > 16) {
            note(kOver16, track() + ": " + std::to_string(walked) + " sectors");
        }
        std::size_t trackBytes = 0;
        bool countNoted = false;
        for (std::size_t i = 0; i < walked; ++i) {
            const SectorHeader& h = headers[i];
            const auto sector = [&] {
                return track() + " sector " + std::to_string(i) + " " + Id(h.id);
            };
            trackBytes += h.dataSize;
            // An out-of-range code is reported only as size-code, so the shift below runs only for
            // codes 0 to 6; for example, N 3 expects 128 << 3 = 1024 bytes.
            if (h.id.n > kLargestRealSizeCode) {
                note(kSizeCode, sector());
            } else if (h.dataSize != 128u << h.id.n) {
                note(kDataSize, sector() + ": " + std::to_string(h.dataSize) + " bytes");
            }
            // The sum is widened to 64 bits so that offset plus length cannot wrap.
            if (static_cast<std::uint64_t>(h.dataOffset) + h.dataSize > imageSize) {
                note(kCut, sector() + ": its data is cut short");
            }
            // Only earlier headers are compared, so the first copy of an ID goes unnoted and each
            // later copy is noted once, because of the break.
            for (std::size_t j = 0; j < i; ++j) {
                const SectorId& other = headers[j].id;
                if (other.c == h.id.c && other.h == h.id.h && other.r == h.id.r &&
                    other.n == h.id.n) {
                    note(kDuplicate, sector());
                    break;
                }
            }
            // Only the first header on a track whose count disagrees with the walk is reported.
            if (h.sectorCount != walked && !countNoted) {
                note(kCount, track() + ": " + std::to_string(h.sectorCount) + " in header " +
                                 std::to_string(i) + ", " + std::to_string(walked) + " walked");
                countNoted = true;
            }
        }
        mostTrackBytes = std::max(mostTrackBytes, trackBytes);
    }
    // Real images from emulator projects carry 2D (0x00) on 154 tracks of
    // eight 1024-byte sectors: the media byte is then only a label.
    const int media = reader.GetMediaType();
    // A track of eight 1024-byte sectors (8192 bytes) exceeds the 6144 limit and counts as high
    // density.
    const bool high = mostTrackBytes > kMostDoubleDensityBytes;
    const bool doubleDensity = media == 0x00 || media == 0x10 || media == 0x30 || media == 0x40;
    const bool fortyCylinders = media == 0x00 || media == 0x30;
    // A media note is made when a disk marked 2HD has tracks but none of them is high density,
    // when a double-density byte has a high-density track, or when 0x00 or 0x30 reaches beyond
    // track 83.
    if ((media == 0x20 && !high && highestTrack >= 0) || (doubleDensity && high) ||
        (fortyCylinders && highestTrack > 83)) {
        note(kMedia, where + ": media type " + MediaName(media) + ", but " +
                         std::to_string(highestTrack + 1) + " tracks of up to " +
                         std::to_string(mostTrackBytes) + " bytes");
    }
}

}  // namespace vorbex::inspect
