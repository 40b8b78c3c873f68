// Reader for D88 floppy-disk image files: a row of disk images, each a
// header and its tracks of sectors. Every field of the image is untrusted:
// the reader never reads or writes outside the caller's buffers, never acts
// on bytes it could not read, takes all its memory when an image is opened,
// and reports failures only through return values.
#ifndef VORBEX_D88_READER_H
#define VORBEX_D88_READER_H

#include <cstdint>
#include <memory>
#include <span>
#include <system_error>

#include "vorbex/path.h"

namespace vorbex {

class ImageCache;
class ImageSource;
class TrackMemo;

// Cylinder, head, sector number and size code, as a sector header holds them.
struct SectorId {
    std::uint8_t c;
    std::uint8_t h;
    std::uint8_t r;
    std::uint8_t n;
};

// A sector header as stored, and where in the image file its data begins.
struct SectorHeader {
    SectorId id;
    std::uint16_t sectorCount;
    std::uint16_t dataSize;
    std::int64_t dataOffset;
};

// The bytes a sector of size code `n` asks for: 128 << n, lowered to `room`.
// Codes from 24 on do not fit an int and ask for all the room there is.
constexpr std::size_t SectorRequest(int n, std::size_t room) {
    return n >= 0 && n <= 23 && (std::size_t{128} << n) < room ? std::size_t{128} << n : room;
}

class D88Reader {
  public:
    static constexpr int kMaxDisks = 64;
    static constexpr int kTrackCount = 164;
    static constexpr int kDiskHeaderSize = 0x2B0;
    static constexpr int kDiskNameSize = 17;
    // A pipe, FIFO or character device is read whole into memory at the first
    // read, up to this many bytes.
    static constexpr std::uint64_t kStreamLimit = std::uint64_t{256} << 20;

    D88Reader();
    ~D88Reader();
    D88Reader(const D88Reader&) = delete;
    D88Reader& operator=(const D88Reader&) = delete;

    // With a path (of any length, on Windows too): closes any image open,
    // opens `path` and counts its disk images. False when it cannot be opened
    // or is a folder; true otherwise, even when a read failed, which
    // GetReadError tells. With nullptr: closes the image, sets the disk count
    // to 0 and the media type to -1. Neither form changes the selected disk's
    // size, offset, track table or name.
    [[nodiscard]] bool Open(const PathChar* path = nullptr);

    int GetDiskCount() const { return diskCount; }

    // The first failed read since the image was opened (the end of the image
    // is none): the system's reason, or file_too_large for a stream past
    // kStreamLimit. A failure stops a walk as the end would, and data it kept
    // from being read reads as zeros: results after one are not the image's.
    [[nodiscard]] std::error_code GetReadError() const;

    // Selects disk `index` (0-based), dropping an open reader's earlier one;
    // false when no image is open or the index is out of range.
    bool SelectDisk(int index);

    // The selected disk's name (up to 16 bytes and a NUL, valid until the next
    // SelectDisk) and media type byte; empty and -1 when none is selected.
    const char* GetDiskName() const { return diskName; }
    int GetMediaType() const { return mediaType; }

    // For reports: the selected disk's other header fields as stored (offset
    // -1 and size 0 when none is selected), the image's size (of a stream,
    // what was taken) and where the data ReadSector copied last begins in it.
    std::int64_t GetDiskOffset() const { return diskOffset; }
    std::uint32_t GetDiskSize() const { return static_cast<std::uint32_t>(diskSize); }
    int GetWriteProtect() const { return writeProtect; }
    std::int32_t GetTrackOffset(int track) const {
        return track >= 0 && track < kTrackCount ? trackOffsets[track] : 0;
    }
    [[nodiscard]] std::uint64_t GetImageSize();
    std::int64_t GetLastSectorOffset() const { return lastSectorOffset; }

    // The sector numbers that begin and end each track of a ReadSectors run.
    void SetSectorRange(int first, int last) {
        firstSector = first;
        lastSector = last;
    }

    // Lists the sector IDs of track `track` into `ids`, as many as fit; returns
    // the bytes stored, four per ID (0 when the track cannot be reached).
    [[nodiscard]] int ReadTrackIds(int track, std::span<SectorId> ids);

    // The same walk, storing whole headers; returns how many. A header cut
    // short by the end of the image ends it; data may still run past the end.
    [[nodiscard]] int ReadTrackHeaders(int track, std::span<SectorHeader> headers);

    // Copies the data of the first sector on track `track` whose ID is exactly
    // (c, h, r, n) into `dest`, as much as fits, and returns its size lowered
    // to `dest`'s; 0 when the track cannot be reached or no sector matches.
    // Bytes past the end of the image read as zeros.
    [[nodiscard]] int ReadSector(int track, int c, int h, int r, int n,
                                 std::span<std::uint8_t> dest);

    // Fills `dest` from consecutive sectors from ID (c, h, r, n) on, going on
    // to the next track (other head, or next cylinder after head 1) after the
    // sector numbered as SetSectorRange set. Returns the bytes read, in whole
    // steps of SectorRequest(n, what is left).
    [[nodiscard]] int ReadSectors(int track, int c, int h, int r, int n,
                                  std::span<std::uint8_t> dest);

  private:
    friend struct ReaderSeam;  // the tests' way to read other sources

    bool OpenSource(std::unique_ptr<ImageSource> source, std::size_t ringPages);
    // Hands at most `room` of the track's headers to `visit`, with each one's
    // index and the walk, until it returns false; returns how many it handed
    // (none when the track cannot be reached).
    template <typename Visit>
    int WalkTrack(int track, std::size_t room, Visit visit);

    std::unique_ptr<ImageCache> cache;  // the open image; none when closed
    std::unique_ptr<TrackMemo> trackMemo;
    int diskCount = 0;
    int firstSector = 1;
    int lastSector = 16;
    std::int32_t diskOffsets[kMaxDisks] = {};
    std::int32_t diskSize = 0;
    std::int32_t diskOffset = -1;
    std::int32_t trackOffsets[kTrackCount] = {};
    int mediaType = -1;
    char diskName[kDiskNameSize] = {};
    int writeProtect = -1;
    std::int64_t lastSectorOffset = -1;
};

}  // namespace vorbex

#endif  // VORBEX_D88_READER_H
