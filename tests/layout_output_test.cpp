// What vorbex writes for every image the image maker knows, against the
// digests kept in layout_outputs.sha256: the names it prints, and each
// file's SHA-256. The same list holds on every machine vorbex is built for,
// so a number read in the wrong byte order, a file cut differently or a
// name printed out of turn shows on the build that does it.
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

// A file as the list names it: "LAYOUT/ZT000" and its digest, in the order
// vorbex printed it.
struct KeptFile {
    std::string name;
    std::string digest;
};

// The list in sha256sum's format, "DIGEST  LAYOUT/NAME", with # comments.
// A layout that writes nothing has no line.
std::map<std::string, std::vector<KeptFile>> ReadKept(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path.string();
        return {};
    }
    std::map<std::string, std::vector<KeptFile>> kept;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t slash = line.find('/');
        if (line.size() < 67 || line.compare(64, 2, "  ") != 0 || slash == std::string::npos) {
            ADD_FAILURE() << "not a sha256sum line: " << line;
            continue;
        }
        kept[line.substr(66, slash - 66)].push_back({line.substr(slash + 1), line.substr(0, 64)});
    }
    return kept;
}

TEST(LayoutOutputs, EveryLayoutWritesTheFilesKeptForIt) {
    const std::map<std::string, std::vector<KeptFile>> kept = ReadKept(VORBEX_LAYOUT_OUTPUTS);
    ASSERT_FALSE(kept.empty());
    std::set<std::string> known;
    for (const imagemaker::Layout& layout : imagemaker::Layouts()) {
        known.insert(layout.name);
    }
    for (const auto& [layout, files] : kept) {
        EXPECT_TRUE(known.count(layout)) << "the list names a layout the maker lacks: " << layout;
    }

    const testing::TempDir dir(testing::FastTempParent());
    std::size_t compared = 0;
    for (const imagemaker::Layout& layout : imagemaker::Layouts()) {
        SCOPED_TRACE(layout.name);
        const auto found = kept.find(layout.name);
        const std::vector<KeptFile> files =
            found == kept.end() ? std::vector<KeptFile>{} : found->second;
        const fs::path image = dir.path() / (std::string(layout.name) + ".d88");
        testing::WriteBytes(image, *imagemaker::MakeLayout(layout.name));
        const fs::path out = dir.path() / layout.name;
        fs::create_directory(out);

        const testing::RunResult run = testing::RunVorbex({image.string()}, out);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        std::string printed;
        std::map<std::string, std::string> expected;
        for (const KeptFile& file : files) {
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
