// Every image the image maker knows, and what vorbex writes for it, against
// the digests kept in layout_outputs.sha256: the image's SHA-256, the names
// vorbex prints, and each file's SHA-256. The same list holds on every
// machine vorbex is built for, so a number read or written in the wrong byte
// order, a file cut differently or a name printed out of turn shows on the
// build that does it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "sample_layouts.h"
#include "test_support.h"

namespace vorbex {
namespace {

namespace fs = std::filesystem;

const std::string kRegenerate =
    "if the change is meant, regenerate the list: bash tests/layout_outputs.sh BUILD-FOLDER";

// A file vorbex wrote, by name, with its digest.
struct KeptFile {
    std::string name;
    std::string digest;
};

// What the list keeps of a layout: "DIGEST  LAYOUT.d88", then a line
// "DIGEST  LAYOUT/NAME" for each file, in the order vorbex printed them.
struct Kept {
    std::string image;
    std::vector<KeptFile> files;
};

// The list, in sha256sum's format with # comments.
std::map<std::string, Kept> ReadKept(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path.string();
        return {};
    }
    std::map<std::string, Kept> kept;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t slash = line.find('/');
        const bool image = line.size() > 70 && line.compare(line.size() - 4, 4, ".d88") == 0;
        if (line.size() < 67 || line.compare(64, 2, "  ") != 0 ||
            (slash == std::string::npos) != image) {
            ADD_FAILURE() << "not a line of the list: " << line;
        } else if (image) {
            kept[line.substr(66, line.size() - 70)].image = line.substr(0, 64);
        } else {
            kept[line.substr(66, slash - 66)].files.push_back(
                {line.substr(slash + 1), line.substr(0, 64)});
        }
    }
    return kept;
}

TEST(LayoutOutputs, EveryLayoutAndWhatVorbexWritesForItAreAsKept) {
    const std::map<std::string, Kept> kept = ReadKept(VORBEX_LAYOUT_OUTPUTS);
    std::set<std::string> known;
    for (const imagemaker::Layout& layout : imagemaker::Layouts()) {
        known.insert(layout.name);
    }
    std::set<std::string> listed;
    for (const auto& [layout, files] : kept) {
        listed.insert(layout);
    }
    ASSERT_EQ(listed, known) << "the list is for other layouts than the maker's; " << kRegenerate;

    const testing::TempDir dir(testing::FastTempParent());
    std::size_t compared = 0;
    for (const imagemaker::Layout& layout : imagemaker::Layouts()) {
        SCOPED_TRACE(layout.name);
        const Kept& expect = kept.at(layout.name);
        const fs::path image = dir.path() / (std::string(layout.name) + ".d88");
        const testing::Bytes made = *imagemaker::MakeLayout(layout.name);
        EXPECT_EQ(testing::Sha256Hex(made), expect.image) << "the image; " << kRegenerate;
        testing::WriteBytes(image, made);
        const fs::path out = dir.path() / layout.name;
        fs::create_directory(out);

        const testing::RunResult run = testing::RunVorbex({image.string()}, out);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        std::string printed;
        std::map<std::string, std::string> expected;
        for (const KeptFile& file : expect.files) {
            printed += file.name + testing::LineEnd();
            expected[file.name] = file.digest;
        }
        EXPECT_EQ(run.out, printed) << kRegenerate;

        std::map<std::string, std::string> written;
        for (const auto& [name, bytes] : testing::ListFiles(out)) {
            written[name] = testing::Sha256Hex(bytes);
        }
        for (const auto& [name, digest] : expected) {
            const auto file = written.find(name);
            EXPECT_EQ(file == written.end() ? "no file" : file->second, digest)
                << name << "; " << kRegenerate;
        }
        for (const auto& [name, digest] : written) {
            EXPECT_TRUE(expected.count(name)) << "a file the list lacks: " << name;
        }
        compared += written.size();
        fs::remove_all(out);
        fs::remove(image);
    }
    std::cout << "[ layouts  ] " << known.size() << " layouts, " << compared << " files compared\n";
}

}  // namespace
}  // namespace vorbex
