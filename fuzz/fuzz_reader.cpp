// Fuzzes the D88 reader through its public interface.
//
// An input is a list of calls and an image: byte 0 gives the length L of the
// call list, bytes 1 to L are the calls, and the rest is the image file. The
// calls run on a D88Reader over that file and, side by side, on a plain
// reading of the same bytes in memory (ExpectedReader below). Every answer
// and every byte handed back must agree, so besides memory errors the fuzzer
// finds any place where the reader's ring of pages and its memo of tracks and sector data
// returns other bytes than the file holds, and any write past what a call
// reports. The reader's ring is made small for some inputs, so that it wraps
// around.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "image_cache.h"
#include "memory_file.h"
#include "vorbex/d88_reader.h"

namespace {

using vorbex::D88Reader;
using Bytes = std::vector<std::uint8_t>;

constexpr int kMaxDisks = 64;
constexpr int kTrackCount = 164;
// The track table of 164 four-byte offsets, starting at 0x20, ends at 0x2B0, the disk header's
// size.
constexpr int kDiskHeaderSize = 0x2B0;
// Each sector header holds C, H, R and N in its first four bytes, the sector count at 4 and the
// data size at 14.
constexpr int kSectorHeaderSize = 16;
constexpr int kDiskNameSize = 17;
constexpr int kDiskSizeOffset = 0x1C;
constexpr int kMediaTypeOffset = 0x1B;
constexpr int kTrackTableOffset = 0x20;
constexpr int kSectorCountOffset = 4;
constexpr int kDataSizeOffset = 14;
// Bytes a call may not touch are preset to this value.
constexpr std::uint8_t kUntouched = 0xA5;

// Aborting makes the fuzzer keep the input as a crash.
[[noreturn]] void Mismatch(const char* what, long long expected, long long actual) {
    std::fprintf(stderr, "fuzz_reader: %s: expected %lld, got %lld\n", what, expected, actual);
    std::abort();
}

void Check(const char* what, long long expected, long long actual) {
    if (expected != actual) {
        Mismatch(what, expected, actual);
    }
}

// Little-endian: bytes 00 10 00 00 give 0x1000.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

int Le16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}

// What the reader must answer, worked out from the image in memory with no
// caching and no file in between, following the reader's documented rules.
class ExpectedReader {
  public:
    explicit ExpectedReader(std::span<const std::uint8_t> image) : image_(image) {}

    // Disks are chained: each header's size field gives the next disk's offset, so two disks of
    // size 0x1000 lie at 0 and 0x1000, and a size of 0 lists the same disk again. The walk stops
    // at 64 disks, when fewer than 0x2B0 bytes remain, or past INT32_MAX. Opening with a path
    // keeps the selected disk, media type and name; without one, there are no disks and the media
    // type is -1.
    void Open(bool withPath) {
        open_ = withPath;
        diskCount_ = 0;
        if (!withPath) {
            mediaType_ = -1;
            return;
        }
        std::int64_t offset = 0;
        while (diskCount_ < kMaxDisks && Readable(offset, kDiskHeaderSize)) {
            diskOffsets_[diskCount_++] = static_cast<std::int32_t>(offset);
            offset += Le32(image_.data() + offset + kDiskSizeOffset);
            if (offset > std::numeric_limits<std::int32_t>::max()) {
                break;
            }
        }
    }

    int DiskCount() const { return diskCount_; }
    int MediaType() const { return mediaType_; }
    const std::string& DiskName() const { return diskName_; }

    // A closed reader answers false and changes nothing; otherwise the selection is cleared first,
    // so a bad index leaves no disk, media type -1 and an empty name. Track offsets are read as
    // signed, so one with its top bit set counts as absent.
    bool SelectDisk(int index) {
        if (!open_) {
            return false;
        }
        diskOffset_ = -1;
        mediaType_ = -1;
        diskSize_ = 0;
        diskName_.clear();
        if (index < 0 || index >= diskCount_) {
            return false;
        }
        diskOffset_ = diskOffsets_[index];
        const std::uint8_t* header = image_.data() + diskOffset_;
        for (int t = 0; t < kTrackCount; ++t) {
            trackOffsets_[t] = static_cast<std::int32_t>(Le32(header + kTrackTableOffset + 4 * t));
        }
        mediaType_ = header[kMediaTypeOffset];
        diskSize_ = static_cast<std::int32_t>(Le32(header + kDiskSizeOffset));
        // The name ends at its first zero byte or after 16 bytes.
        for (int i = 0; i < kDiskNameSize - 1 && header[i] != 0; ++i) {
            diskName_.push_back(static_cast<char>(header[i]));
        }
        return true;
    }

    // Only ReadSectors uses the range, to know when to move to the next track.
    void SetSectorRange(int first, int last) {
        firstSector_ = first;
        lastSector_ = last;
    }

    // Walks the track's sector headers in file order, copying each four-byte ID, and returns
    // bytes, not IDs. It stops when another ID would not fit in len, when a header would pass the
    // image's end, or at the index equal to the current header's count less one; a count of 0
    // never matches, so the walk goes on.
    int ReadTrackIds(int track, Bytes* ids, int len) const {
        std::int64_t pos = TrackPosition(track);
        if (pos < 0) {
            return 0;
        }
        int stored = 0;
        for (int i = 0; stored + 4 <= len && Readable(pos, kSectorHeaderSize); ++i) {
            const std::uint8_t* header = image_.data() + pos;
            std::copy_n(header, 4, ids->begin() + stored);
            stored += 4;
            pos += kSectorHeaderSize + Le16(header + kDataSizeOffset);
            if (i == Le16(header + kSectorCountOffset) - 1) {
                break;
            }
        }
        return stored;
    }

    // `dest` holds at least `len` bytes from `at` on.
    int ReadSector(int track, int c, int h, int r, int n, Bytes* dest, std::size_t at,
                   int len) const {
        std::int64_t pos = TrackPosition(track);
        if (pos < 0) {
            return 0;
        }
        for (int i = 0; Readable(pos, kSectorHeaderSize); ++i) {
            const std::uint8_t* header = image_.data() + pos;
            const int sectorCount = Le16(header + kSectorCountOffset);
            if (sectorCount == 0) {
                return 0;
            }
            const int dataSize = Le16(header + kDataSizeOffset);
            pos += kSectorHeaderSize;
            if (header[0] == c && header[1] == h && header[2] == r && header[3] == n) {
                // Data of 256 bytes read into a len of 100 gives 100.
                const int count = std::min(dataSize, len);
                for (int k = 0; k < count; ++k) {
                    const std::int64_t from = pos + k;
                    (*dest)[at + static_cast<std::size_t>(k)] =
                        Readable(from, 1) ? image_[static_cast<std::size_t>(from)] : 0;
                }
                return count;
            }
            pos += dataSize;
            if (i == sectorCount - 1) {
                return 0;
            }
        }
        return 0;
    }

    // Reads sectors one after another into dest, each step at most 128 << n bytes, or the whole
    // rest when N is out of range: with n of 1 and len 600, the steps are 256, 256 and 88. A short
    // sector ends the read, and its bytes, written past the total returned, are not counted.
    int ReadSectors(int track, int c, int h, int r, int n, Bytes* dest, int len) const {
        // Up to 23, 128 << n stays within int: 128 << 23 is 2^30.
        const int sectorLength = n >= 0 && n <= 23 ? 128 << n : -1;
        int total = 0;
        while (total < len) {
            const int step = sectorLength >= 0 ? std::min(sectorLength, len - total) : len - total;
            if (ReadSector(track, c, h, r, n, dest, static_cast<std::size_t>(total), step) < step) {
                return total;
            }
            total += step;
            // After the last sector, the next track follows: head 0 goes to head 1, and head 1 to
            // head 0 of the next cylinder, starting again at the first sector.
            if (r == lastSector_) {
                ++track;
                if (h == 0) {
                    h = 1;
                } else {
                    h = 0;
                    ++c;
                }
                r = firstSector_;
            } else {
                ++r;
            }
        }
        return total;
    }

  private:
    // The arithmetic is 64-bit, so an offset near INT32_MAX plus a length cannot wrap.
    bool Readable(std::int64_t pos, std::int64_t n) const {
        return pos >= 0 && pos + n <= static_cast<std::int64_t>(image_.size());
    }

    // The image position of a track's first header, or -1 when closed, with no disk, for a track
    // outside 0 to 163, or for a table entry at or below 0 or past the disk's size: a disk at
    // 0x3000 with entry 0x2B0 gives 0x32B0.
    std::int64_t TrackPosition(int track) const {
        if (!open_ || track < 0 || track >= kTrackCount || diskOffset_ < 0) {
            return -1;
        }
        const std::int32_t offset = trackOffsets_[track];
        if (offset <= 0 || offset > diskSize_) {
            return -1;
        }
        return static_cast<std::int64_t>(diskOffset_) + offset;
    }

    std::span<const std::uint8_t> image_;
    bool open_ = false;
    int diskCount_ = 0;
    // Disk offsets found by the last Open with a path.
    std::int32_t diskOffsets_[kMaxDisks] = {};
    std::int32_t diskOffset_ = -1;
    std::int32_t diskSize_ = 0;
    std::int32_t trackOffsets_[kTrackCount] = {};
    int mediaType_ = -1;
    std::string diskName_;
    // The range ReadSectors assumes until SetSectorRange is called.
    int firstSector_ = 1;
    int lastSector_ = 16;
};

// The call list, read a byte at a time; zeros once it runs out.
class Calls {
  public:
    Calls(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Done() const { return pos_ >= size_; }
    // Zero once the list is used up, so the last call's missing arguments read as zeros.
    int Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    int Word() { return Byte() | Byte() << 8; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A sector ID argument: mostly a byte, but flag bits move it out of the byte
// range, where it can never match a header.
struct IdArgs {
    int track, c, h, r, n;
};

// Six bytes: flags, track, then c, h, r and n. The track runs from -8 to 247, so tracks below 0
// and past 163 are asked for. Flag bits 0 to 3 pick which IDs leave the byte range, and bit 4
// picks the direction: flags 0x14 and an r byte of 5 give -251.
IdArgs ReadIdArgs(Calls& calls) {
    const int flags = calls.Byte();
    IdArgs args{};
    args.track = calls.Byte() - 8;
    const int shift = flags & 0x10 ? -256 : 256;
    args.c = calls.Byte() + (flags & 0x01 ? shift : 0);
    args.h = calls.Byte() + (flags & 0x02 ? shift : 0);
    args.r = calls.Byte() + (flags & 0x04 ? shift : 0);
    args.n = calls.Byte() + (flags & 0x08 ? shift : 0);
    return args;
}

// Checked after every call, so a call that quietly changes the selected disk shows up at once; a
// null name aborts too.
void CheckState(const D88Reader& reader, const ExpectedReader& expected) {
    Check("GetDiskCount", expected.DiskCount(), reader.GetDiskCount());
    Check("GetMediaType", expected.MediaType(), reader.GetMediaType());
    const char* name = reader.GetDiskName();
    if (name == nullptr || expected.DiskName() != name) {
        std::fprintf(stderr, "fuzz_reader: GetDiskName: expected \"%s\"\n",
                     expected.DiskName().c_str());
        std::abort();
    }
}

// Called only once the counts match, and the expected counts never exceed their buffers, so every
// index is in range.
void CheckBytes(const char* what, const Bytes& expected, const Bytes& actual, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (expected[i] != actual[i]) {
            std::fprintf(stderr, "fuzz_reader: %s: byte %zu differs\n", what, i);
            Mismatch(what, expected[i], actual[i]);
        }
    }
}

// Bytes past what a call reports must still hold kUntouched.
void CheckUntouched(const char* what, const Bytes& actual, std::size_t from) {
    for (std::size_t i = from; i < actual.size(); ++i) {
        if (actual[i] != kUntouched) {
            std::fprintf(stderr, "fuzz_reader: %s wrote byte %zu past its count %zu\n", what, i,
                         from);
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vorbex::fuzz::MemoryFile file;
    if (size == 0) {
        return 0;
    }
    // A first byte of 200 with 50 bytes in all gives 49 call bytes and an empty image.
    const std::size_t callBytes = std::min<std::size_t>(data[0], size - 1);
    const std::span<const std::uint8_t> image(data + 1 + callBytes, size - 1 - callBytes);
    file.Write(image.data(), image.size());

    // Rings of one, two and three pages wrap around within a few reads; the
    // reader's own one hardly ever with inputs of this size.
    constexpr std::size_t kRingPages[] = {1, 2, 3, 16, vorbex::ImageCache::kRingPages};
    // Chosen by the input's size modulo five: a size of 12 gives three pages.
    const std::size_t ringPages = kRingPages[size % std::size(kRingPages)];
    // Opens through ReaderSeam so that the ring size chosen above is used.
    const auto open = [&](D88Reader& reader) {
        return vorbex::ReaderSeam::Open(
            reader, vorbex::OpenImageFile(file.path().c_str(), D88Reader::kStreamLimit), ringPages);
    };
    D88Reader reader;
    ExpectedReader expected(image);
    // The open must succeed on any image, even an empty one; only the disk count shows what it
    // found.
    Check("Open", 1, open(reader));
    expected.Open(true);
    CheckState(reader, expected);

    Calls calls(data + 1, callBytes);
    while (!calls.Done()) {
        switch (calls.Byte() % 8) {
            case 0: {
                // As a signed byte, so negative indices are tried too.
                const int index = static_cast<signed char>(calls.Byte());
                Check("SelectDisk", expected.SelectDisk(index), reader.SelectDisk(index));
                break;
            }
            case 1: {
                const int track = calls.Byte() - 8;
                // Up to 32 IDs; the reader's IDs are laid out as bytes so that both answers
                // compare byte for byte.
                const int room = calls.Byte() % 33;
                Bytes want(4 * static_cast<std::size_t>(room), kUntouched);
                std::vector<vorbex::SectorId> got(
                    static_cast<std::size_t>(room),
                    vorbex::SectorId{kUntouched, kUntouched, kUntouched, kUntouched});
                const int wantCount = expected.ReadTrackIds(track, &want, 4 * room);
                const int gotCount = reader.ReadTrackIds(track, got);
                Check("ReadTrackIds", wantCount, gotCount);
                Bytes gotBytes;
                for (const vorbex::SectorId& id : got) {
                    gotBytes.insert(gotBytes.end(), {id.c, id.h, id.r, id.n});
                }
                CheckBytes("ReadTrackIds", want, gotBytes, static_cast<std::size_t>(gotCount));
                CheckUntouched("ReadTrackIds", gotBytes, static_cast<std::size_t>(gotCount));
                break;
            }
            case 2: {
                const IdArgs a = ReadIdArgs(calls);
                // Any word up to 16 gives a read of zero length.
                const int len = std::max(calls.Word() - 16, 0);
                Bytes want(static_cast<std::size_t>(len), kUntouched);
                Bytes got = want;
                const int wantCount =
                    expected.ReadSector(a.track, a.c, a.h, a.r, a.n, &want, 0, len);
                const int gotCount = reader.ReadSector(a.track, a.c, a.h, a.r, a.n, got);
                Check("ReadSector", wantCount, gotCount);
                CheckBytes("ReadSector", want, got, static_cast<std::size_t>(gotCount));
                CheckUntouched("ReadSector", got, static_cast<std::size_t>(gotCount));
                break;
            }
            case 3: {
                const IdArgs a = ReadIdArgs(calls);
                // Up to 524264 bytes. Bytes past the count are not checked here, since a short
                // sector's bytes lie there in both readers.
                const int len = std::max(calls.Word() * 8 - 16, 0);
                Bytes want(static_cast<std::size_t>(len), kUntouched);
                Bytes got = want;
                const int wantCount = expected.ReadSectors(a.track, a.c, a.h, a.r, a.n, &want, len);
                const int gotCount = reader.ReadSectors(a.track, a.c, a.h, a.r, a.n, got);
                Check("ReadSectors", wantCount, gotCount);
                CheckBytes("ReadSectors", want, got, static_cast<std::size_t>(gotCount));
                break;
            }
            case 4: {
                // First may exceed last; both readers take the range as given.
                const int first = calls.Byte();
                const int last = calls.Byte();
                expected.SetSectorRange(first, last);
                reader.SetSectorRange(first, last);
                break;
            }
            case 5:
                // Open with no path must answer 1 and leave no disks.
                Check("Open()", 1, reader.Open());
                expected.Open(false);
                break;
            case 6:
                // Opening the same file again on the same reader.
                Check("Open again", 1, open(reader));
                expected.Open(true);
                break;
            default:
                // GetDiskName and GetMediaType are checked after every call.
                break;
        }
        CheckState(reader, expected);
    }
    return 0;
}
