// vorbex-inspect against vorbex itself: on every layout the image maker knows
// and on a few hundred damaged images, the files the report lists (names,
// lengths, SHA-256) are the files vorbex writes. The digests of vorbex's
// files are worked out by the tests' own SHA-256 (test_support.h), not the
// inspector's.
#include <gtest/gtest.h>

#include <array>
#include <iostream>

#include "d88_builder.h"
#include "image_buffer.h"
#include "inspection.h"
#include "report.h"
#include "sample_layouts.h"
#include "test_support.h"

namespace vorbex {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

// name, length and digest of a file, as "ZT000 3072 ab12...".
using Listing = std::vector<std::string>;

// The values of `keys`, in their order, in each file of a JSON report, as
// written (strings without their quotes). Files are the objects that start
// with their name; a disk's starts with its index.
std::vector<std::vector<std::string>> FileFields(const std::string& json,
                                                 const std::vector<std::string>& keys) {
    std::vector<std::vector<std::string>> files;
    for (std::size_t at = json.find("{\"name\":"); at != std::string::npos;
         at = json.find("{\"name\":", at)) {
        std::vector<std::string>& values = files.emplace_back();
        for (const std::string& key : keys) {
            at = json.find('"' + key + "\":", at);
            if (at == std::string::npos) {
                ADD_FAILURE() << "a file without \"" << key << "\" in " << json;
                return files;
            }
            at += key.size() + 3;
            const std::size_t end = json.find_first_of(",}", at);
            std::string value = json.substr(at, end - at);
            if (value.size() >= 2 && value.front() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            values.push_back(value);
            at = end;
        }
    }
    return files;
}

// The files of each image's JSON line, in the order listed.
std::vector<Listing> FromReport(const std::string& jsonLines) {
    std::vector<Listing> images;
    std::istringstream in(jsonLines);
    for (std::string line; std::getline(in, line);) {
        Listing& listing = images.emplace_back();
        for (const auto& file : FileFields(line, {"name", "length", "sha256"})) {
            listing.push_back(file[0] + " " + file[1] + " " + file[2]);
        }
    }
    return images;
}

// The files vorbex leaves in `dir`, in the order of their names as printed.
Listing FromVorbex(const testing::RunResult& run, const fs::path& dir) {
    const std::map<std::string, Bytes> files = testing::ListFiles(dir);
    Listing listing;
    std::istringstream in(run.out);
    for (std::string name; std::getline(in, name);) {
        name.erase(name.find_last_not_of('\r') + 1);
        const auto file = files.find(name);
        const Bytes bytes = file == files.end() ? Bytes{} : file->second;
        listing.push_back(name + " " + std::to_string(bytes.size()) + " " +
                          testing::Sha256Hex(bytes));
    }
    return listing;
}

// A small fixed generator, so that every run damages the same way.
struct Random {
    std::uint64_t state;
    std::size_t Below(std::size_t limit) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::size_t>((state >> 33) % limit);
    }
};

// Damaged images made from the layouts, one at a time: cut short, a byte of
// a disk or sector header or of the data changed, disks swapped, one disk's
// size field changed, disks appended.
class DamagedImages {
  public:
    DamagedImages() {
        for (const std::string& base : bases_) {
            made_[base] = *imagemaker::MakeLayout(base);
        }
    }

    std::pair<std::string, Bytes> Next() {
        const std::string& base = bases_[random_.Below(bases_.size())];
        Bytes image = made_[base];
        std::string label = base;
        switch (random_.Below(6)) {
            case 0:
                image.resize(random_.Below(image.size()));
                label += " cut to " + std::to_string(image.size());
                break;
            case 1: {  // a byte of the first disk's header
                const std::size_t at = random_.Below(0x2B0);
                image[at] = static_cast<std::uint8_t>(random_.Below(256));
                label += " header byte " + std::to_string(at);
                break;
            }
            case 2:  // a byte near the start of a track: its sector headers
            case 3: {
                for (int n = 0; n < 4; ++n) {
                    const std::size_t at = 0x2B0 + random_.Below(image.size() - 0x2B0);
                    image[at] = static_cast<std::uint8_t>(random_.Below(256));
                    label += " byte " + std::to_string(at);
                }
                break;
            }
            case 4: {  // the first disk's size, or a track offset
                const std::size_t at =
                    random_.Below(2) == 0 ? 0x1C + random_.Below(4) : 0x20 + random_.Below(164 * 4);
                image[at] = static_cast<std::uint8_t>(random_.Below(256));
                label += " table byte " + std::to_string(at);
                break;
            }
            default: {  // more disks after it: a third one is never read
                const Bytes& more = made_[bases_[random_.Below(bases_.size())]];
                image.insert(image.end(), more.begin(), more.end());
                label += " and more disks";
                break;
            }
        }
        return {label, std::move(image)};
    }

  private:
    const std::vector<std::string> bases_ = {"sample",  "reversed",  "2hd256",
                                             "hostile", "crossdisk", "empty"};
    std::map<std::string, Bytes> made_;
    Random random_{2026};
};

TEST(Inspect, ListsExactlyTheFilesVorbexWrites) {
    // Each image is made when its batch comes: all at once they are some 900
    // MB, which under qemu-user, where a spawned child is a fork, every run
    // of vorbex would copy the page tables of.
    const std::vector<imagemaker::Layout>& layouts = imagemaker::Layouts();
    DamagedImages damaged;
    const std::size_t count = layouts.size() + 300;
    const auto image = [&](std::size_t i) -> std::pair<std::string, Bytes> {
        if (i >= layouts.size()) {
            return damaged.Next();
        }
        return {layouts[i].name, *imagemaker::MakeLayout(layouts[i].name)};
    };

    // The inspector takes a batch of images in one run, as it would an archive.
    constexpr std::size_t kBatch = 20;
    std::size_t compared = 0;
    std::size_t files = 0;
    for (std::size_t first = 0; first < count; first += kBatch) {
        const testing::TempDir dir(testing::FastTempParent());
        std::vector<std::string> paths;
        std::vector<std::string> labels;
        std::vector<Listing> written;
        for (std::size_t i = first; i < std::min(count, first + kBatch); ++i) {
            const fs::path path = dir.path() / ("image" + std::to_string(i) + ".d88");
            const auto [label, bytes] = image(i);
            testing::WriteBytes(path, bytes);
            labels.push_back(label);
            const fs::path out = dir.path() / ("out" + std::to_string(i));
            fs::create_directory(out);
            const testing::RunResult run = testing::RunVorbex({path.string()}, out);
            EXPECT_EQ(run.exitCode, 0) << label << ": " << run.err;
            written.push_back(FromVorbex(run, out));
            fs::remove_all(out);
            paths.push_back(path.string());
        }
        paths.insert(paths.begin(), "--json");
        testing::RunOptions inspector;
        inspector.command = {VORBEX_INSPECT_EXE};
        const testing::RunResult run = testing::RunVorbex(paths, dir.path(), inspector);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::vector<Listing> listed = FromReport(run.out);
        ASSERT_EQ(listed.size(), written.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(listed[i], written[i]) << labels[i];
            files += written[i].size();
            ++compared;
        }
    }
    std::cout << "[ inspect  ] " << compared << " images, " << files << " files compared\n";
    EXPECT_EQ(compared, count);
}

// One file as the JSON report gives it.
struct Listed {
    std::string name;
    std::size_t disk, block, track, c, h, r, n, sectorOffset, imageOffset;
    bool leftover;
};

std::vector<Listed> ListedFiles(const std::string& json) {
    std::vector<Listed> files;
    for (const auto& file : FileFields(json, {"name", "disk", "block", "leftover", "track", "c",
                                              "h", "r", "n", "sector_offset", "image_offset"})) {
        const auto n = [&](std::size_t i) {
            return static_cast<std::size_t>(std::stoull(file[i]));
        };
        files.push_back(
            {file[0], n(1), n(2), n(4), n(5), n(6), n(7), n(8), n(9), n(10), file[3] == "true"});
    }
    return files;
}

// Blocks of filler that neither start nor end an embedded file, with a
// one-block file at `file`.
Bytes Loaded(std::size_t blocks, std::size_t file, std::uint8_t fill) {
    Bytes data(blocks * 1024, fill);
    for (std::size_t b = 0; b < blocks; ++b) {
        data[b * 1024] = 0xFF;
    }
    const std::uint8_t header[] = {0x10, 0, 0x20, 0, 0x30, 0, 0x40, 0, 0x50, 0, 0x60, 0};
    std::copy(std::begin(header), std::end(header),
              data.begin() + static_cast<std::ptrdiff_t>(file * 1024));
    std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(file * 1024 + 1021), 3, 0);
    return data;
}

// A disk whose tracks 5 on hold `loaded`, eight 1024-byte sectors a track
// stored in the order 3, 1, 2, ...
imagemaker::Disk DiskOf(const Bytes& loaded) {
    imagemaker::Disk disk;
    for (std::size_t i = 0; i * 8 * 1024 < loaded.size(); ++i) {
        const int t = 5 + static_cast<int>(i);
        disk.tracks[t] =
            imagemaker::MakeTrack(t, 3, {3, 1, 2, 4, 5, 6, 7, 8}, [&](std::uint8_t r, Bytes& d) {
                std::copy_n(loaded.begin() + static_cast<std::ptrdiff_t>((i * 8 + r - 1) * 1024),
                            1024, d.begin());
            });
    }
    return disk;
}

// Where each file came from, checked against the image itself: its first
// bytes are at the image offset given, the sector header before them holds
// the ID given, and in these images, whose tracks hold eight 1024-byte
// sectors from track 5 on, the block is the sector's place in the load.
TEST(Inspect, TellsWhereEachFileCameFrom) {
    // The second disk loads one track; its scan meets the first disk's
    // file at block 20 again, in the bytes the first load left.
    const Bytes first = Loaded(40, 20, 0x11);
    std::vector<std::pair<std::string, Bytes>> images = {
        {"sample", *imagemaker::MakeLayout("sample")},
        {"reversed", *imagemaker::MakeLayout("reversed")},
        {"leftover", imagemaker::BuildImage({DiskOf(first), DiskOf(Loaded(8, 2, 0x22))})}};
    const testing::TempDir dir(testing::FastTempParent());
    std::size_t checked = 0;
    for (const auto& [label, image] : images) {
        const fs::path path = dir.path() / (label + ".d88");
        testing::WriteBytes(path, image);
        testing::RunOptions inspector;
        inspector.command = {VORBEX_INSPECT_EXE};
        const testing::RunResult report =
            testing::RunVorbex({"--json", path.string()}, dir.path(), inspector);
        const fs::path out = dir.path() / label;
        fs::create_directory(out);
        ASSERT_EQ(testing::RunVorbex({path.string()}, out).exitCode, 0);
        const std::map<std::string, Bytes> written = testing::ListFiles(out);
        const std::vector<Listed> files = ListedFiles(report.out);
        ASSERT_EQ(files.size(), written.size()) << label;
        for (const Listed& f : files) {
            SCOPED_TRACE(label + " " + f.name);
            const std::size_t sector = f.imageOffset - f.sectorOffset;
            ASSERT_GE(sector, 16u);
            ASSERT_LE(f.imageOffset + 16, image.size());
            EXPECT_EQ(Bytes(image.begin() + static_cast<std::ptrdiff_t>(f.imageOffset),
                            image.begin() + static_cast<std::ptrdiff_t>(f.imageOffset + 16)),
                      Bytes(written.at(f.name).begin(), written.at(f.name).begin() + 16));
            EXPECT_EQ((std::vector<std::size_t>{image[sector - 16], image[sector - 15],
                                                image[sector - 14], image[sector - 13]}),
                      (std::vector<std::size_t>{f.c, f.h, f.r, f.n}));
            EXPECT_EQ(f.track, 2 * f.c + f.h);
            EXPECT_EQ(f.block, 8 * (f.track - 5) + f.r - 1);
            EXPECT_EQ(f.sectorOffset, 0u);
            ++checked;
        }
        if (label == "leftover") {
            ASSERT_EQ(files.size(), 3u);
            EXPECT_FALSE(files[0].leftover);
            EXPECT_FALSE(files[1].leftover);
            EXPECT_TRUE(files[2].leftover);
            EXPECT_EQ(files[2].block, 20u);
            EXPECT_EQ(files[2].disk, 1u);
            EXPECT_LT(files[2].imageOffset, imagemaker::BuildDisk(DiskOf(first)).size());
        }
    }
    EXPECT_GT(checked, 150u);
}

// An image with each kind of damage once (two track-table entries), counted
// by the inspection itself.
TEST(Inspect, CountsEachKindOfDamage) {
    imagemaker::Disk disk = DiskOf(Loaded(16 * 8, 3, 0x33));  // tracks 5 to 20
    disk.mediaType = imagemaker::kMedia2D;                    // on 8 KiB tracks
    disk.tracks[21] = {};
    for (int r = 1; r <= 20; ++r) {  // more than 16 sectors
        disk.tracks[21].sectors.push_back(imagemaker::MakeSector(10, 1, r, 1, Bytes(256, 1)));
    }
    disk.tracks[6].sectors[1].r = disk.tracks[6].sectors[0].r;  // a duplicate ID
    disk.tracks[7].sectors[2].data.resize(512);                 // 512 bytes for N = 3
    disk.tracks[8].sectors[3].n = 7;                            // 16 KiB sectors exist nowhere
    disk.tracks[8].sectors[3].data.resize(128);
    disk.tracks[9].sectors[1].sectorCount = 2;  // the walk stops there, the first says 8
    disk.trackOffsets[160] = 0x100;             // inside the header
    Bytes image = imagemaker::BuildDisk(disk);
    imagemaker::PutLe32(image, 0x20 + 4 * 161, static_cast<std::uint32_t>(image.size() + 1));
    image.resize(image.size() - 100);  // the last sector's data, and the disk's size, cut

    const testing::TempDir dir;
    testing::WriteBytes(dir.path() / "damaged.d88", image);
    D88Reader reader;
    ASSERT_TRUE(reader.Open((dir.path() / "damaged.d88").c_str()));
    const std::unique_ptr<ImageBuffer> buffer = ImageBuffer::Create();
    const inspect::Inspection inspection = inspect::Inspect(reader, *buffer, [] { return false; });
    std::map<std::string, int> counts;
    for (const inspect::Damage& damage : inspection.damage) {
        counts[damage.kind] = damage.count;
        EXPECT_EQ(damage.places.size(), static_cast<std::size_t>(damage.count)) << damage.kind;
    }
    EXPECT_EQ(counts, (std::map<std::string, int>{{"cut", 1},
                                                  {"data-size", 1},
                                                  {"disk-size", 1},
                                                  {"duplicate-id", 1},
                                                  {"media-type", 1},
                                                  {"over-16-sectors", 1},
                                                  {"sector-count", 1},
                                                  {"size-code", 1},
                                                  {"track-offset", 2}}));
}

// A load is cut when the buffer fills before the disk ends. Here 1232
// sectors of 1024 bytes fill it: full right at the end of track 152 is no
// cut; one sector more there, a last sector whose request the room lowered,
// or a buffer full before track 152 is.
TEST(Inspect, SaysWhetherTheBufferFilledBeforeTheDiskEnded) {
    const auto cut = [](const imagemaker::Disk& disk) {
        const testing::TempDir dir;
        testing::WriteBytes(dir.path() / "full.d88", imagemaker::BuildDisk(disk));
        D88Reader reader;
        EXPECT_TRUE(reader.Open((dir.path() / "full.d88").c_str()));
        const std::unique_ptr<ImageBuffer> buffer = ImageBuffer::Create();
        const inspect::Inspection x = inspect::Inspect(reader, *buffer, [] { return false; });
        EXPECT_EQ(x.disks.at(0).bytes, ImageBuffer::kSize);
        return x.disks.at(0).record.cut;
    };
    const auto tracks = [](imagemaker::Disk& disk, int first, int last, std::uint8_t sectors) {
        std::vector<std::uint8_t> order;
        for (std::uint8_t r = 1; r <= sectors; ++r) {
            order.push_back(r);
        }
        for (int t = first; t <= last; ++t) {
            disk.tracks[t] = imagemaker::MakeTrack(t, 3, order, [](std::uint8_t, Bytes&) {});
        }
    };
    imagemaker::Disk exact;  // 48 x 9 + 100 x 8 sectors
    tracks(exact, 5, 52, 9);
    tracks(exact, 53, 152, 8);
    EXPECT_FALSE(cut(exact));
    imagemaker::Disk more = exact;
    more.tracks[152].sectors.push_back(imagemaker::MakeSector(76, 0, 9, 3, Bytes(1024)));
    EXPECT_TRUE(cut(more)) << "a sector met the full buffer";
    imagemaker::Disk lowered = exact;
    lowered.tracks[152].sectors.back() = imagemaker::MakeSector(76, 0, 8, 4, Bytes(2048));
    EXPECT_TRUE(cut(lowered)) << "2048 bytes asked for, 1024 left";
    imagemaker::Disk early;  // 77 x 16 sectors, full at the end of track 81
    tracks(early, 5, 81, 16);
    EXPECT_TRUE(cut(early)) << "tracks 82 to 152 were never looked at";
}

}  // namespace
}  // namespace vorbex

// Disk names as people read them: kana and full-width letters decoded on
// every system, half-width kana too; bytes that are no character, a lone
// lead byte and the backslash escaped.
TEST(Inspect, ShowsDiskNamesReadably) {
    using vorbex::inspect::Readable;
    EXPECT_EQ(Readable("\x83\x51\x81\x5b\x83\x80"), "ゲーム");
    EXPECT_EQ(Readable("\x82\xa0\x82\xf1\x83\x7e\x83\x80\x83\x96"), "あんミムヶ");
    EXPECT_EQ(Readable("\x82\x60\x82\x9a\x82\x4f\x81\x40"), "Ａｚ０　");
    EXPECT_EQ(Readable("\xb6\xde\xd1 A"), "ｶﾞﾑ A");
    EXPECT_EQ(Readable(std::string_view("a\\\x01\x7f\x83", 5)), "a\\x5c\\x01\\x7f\\x83");
}
