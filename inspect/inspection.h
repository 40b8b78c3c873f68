// What vorbex would make of one image, and why: the disks, what their loads
// put where, the files the scans find (with their SHA-256 and the sector
// each starts in), the blocks that nearly started one, and the damage that
// explains the rest.
#ifndef VORBEX_INSPECT_INSPECTION_H
#define VORBEX_INSPECT_INSPECTION_H

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "embedded_files.h"
#include "image_buffer.h"
#include "load_disk.h"
#include "vorbex/d88_reader.h"

namespace vorbex::inspect {

// What a load did: each ID listed, in the order loaded, with where its data
// went in the buffer and came from in the image (-1 and length 0 when nothing
// came), and whether the buffer filled before the disk ended.
struct LoadRecord {
    struct Sector {
        int track;
        SectorId id;
        std::size_t at;
        std::size_t length;
        std::int64_t imageOffset;
    };
    std::vector<Sector> sectors;
    bool cut = false;
};

struct Disk {
    std::int64_t offset = -1;
    std::string name;  // as the reader keeps it: up to 16 bytes
    int mediaType = -1;
    std::uint32_t size = 0;
    int writeProtect = -1;
    bool loaded = false;                       // one of the two that vorbex loads
    std::size_t bytes = 0;                     // loaded into the buffer
    LoadRecord record;                         // of a loaded disk
    std::bitset<kLastLoadedTrack + 1> listed;  // the tracks that listed an ID
};

struct File {
    std::string name;  // as vorbex numbers it
    int disk;
    std::size_t block;
    std::size_t blocks;
    std::array<std::uint8_t, 32> sha256;
    bool leftover;  // in bytes an earlier disk's load left in the buffer
    // Where the first byte came from; imageOffset is -1 when no sector put
    // it there (the buffer's first zeros).
    int track = -1;
    SectorId id{};
    std::size_t sectorOffset = 0;
    std::int64_t imageOffset = -1;
};

struct Miss {
    int disk;
    NearMiss miss;
};

inline constexpr std::size_t kPlacesShown = 5;

// One kind of damage: how often it was seen and the first few places.
struct Damage {
    const char* kind;
    const char* what;
    int count = 0;
    std::vector<std::string> places;
};

struct Inspection {
    std::uint64_t imageSize = 0;
    std::vector<Disk> disks;
    std::vector<File> files;
    std::vector<Miss> misses;
    std::vector<Damage> damage;
    std::error_code readError;
};

// Inspects the image open in `reader`, loading and scanning it as vorbex
// does, over `buffer`, which must be zero. `reopen` opens the same image in
// `reader` afresh: it is called only when the survey of a loaded disk meets
// a failed read, which vorbex, never reading there, would not have met.
Inspection Inspect(D88Reader& reader, ImageBuffer& buffer, const std::function<bool()>& reopen);

// Adds the damage of disk `disk`, which it selects, to `damage`.
void SurveyDisk(D88Reader& reader, int disk, std::uint64_t imageSize, std::vector<Damage>& damage);

// The kinds SurveyDisk counts, each with no place yet.
std::vector<Damage> DamageKinds();

// "2D", "2DD", "2HD", "1D" or "1DD", else the byte in hex ("0x55").
std::string MediaName(int mediaType);

}  // namespace vorbex::inspect

#endif  // VORBEX_INSPECT_INSPECTION_H
