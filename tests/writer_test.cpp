// Output files appear whole under their name or not at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include "output_file.h"
#include "test_support.h"

namespace vorbex {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

// Each test runs inside a fresh temporary directory, because WriteFileWhole writes into the
// current directory; TearDown goes back to the directory that was current before.
class OutputFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(dir_.path());
    }
    void TearDown() override { fs::current_path(previous_); }
    // Only the names from ListFiles are kept, so a test can check that no temporary file is left
    // beside the output.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : testing::ListFiles(dir_.path())) {
            names.push_back(name);
        }
        return names;
    }

    testing::TempDir dir_;
    fs::path previous_;
    const Bytes data_ = Bytes(3072, 0x5A);
};

TEST_F(OutputFileTest, WritesTheWholeFileAndReplacesAnOldOne) {
    // A shorter old file under the name shows that the rename replaces it rather than failing.
    testing::WriteBytes("ZT000", Bytes(10, 1));
    ASSERT_EQ(WriteFileWhole("ZT000", data_), std::error_code());
    EXPECT_EQ(testing::ReadBytes("ZT000"), data_);
    EXPECT_EQ(Names(), std::vector<std::string>{"ZT000"}) << "no temporary file is left";
}

TEST_F(OutputFileTest, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
    testing::WriteBytes("target", Bytes(4, 9));
    std::error_code noLink;
    // The error_code overload reports failure instead of throwing, so Windows can skip the test
    // below.
    fs::create_symlink("target", "ZT001", noLink);
#ifdef _WIN32
    if (noLink) {
        GTEST_SKIP() << "no symbolic link can be made: Windows lets only some users make "
                        "them, and wine none";
    }
#endif
    ASSERT_FALSE(noLink) << noLink.message();
    ASSERT_EQ(WriteFileWhole("ZT001", data_), std::error_code());
    EXPECT_FALSE(fs::is_symlink("ZT001"));
    EXPECT_EQ(testing::ReadBytes("ZT001"), data_);
    // The target keeps its four bytes: the link itself was replaced, not written through.
    EXPECT_EQ(testing::ReadBytes("target"), Bytes(4, 9));
}

TEST_F(OutputFileTest, FolderInTheWayFailsAndLeavesNoTemporaryFile) {
    fs::create_directory("ZT002");
    // The rename onto a folder fails, and Names holding only the folder shows the temporary file
    // was removed.
    EXPECT_EQ(WriteFileWhole("ZT002", data_), std::errc::is_a_directory);
    EXPECT_TRUE(fs::is_directory("ZT002"));
    EXPECT_EQ(Names(), std::vector<std::string>{"ZT002"});
}

TEST_F(OutputFileTest, LeftoverTemporaryFilesAreNeitherUsedNorRemoved) {
    // Taking the names of tries 0 and 1 in this run makes CreateNew report file_exists twice, so
    // the file goes through try 2; the three names left show that it was renamed away.
    testing::WriteBytes(TemporaryName("ZT003", 0), Bytes(1, 7));
    testing::WriteBytes(TemporaryName("ZT003", 1), Bytes(1, 8));
    ASSERT_EQ(WriteFileWhole("ZT003", data_), std::error_code());
    EXPECT_EQ(testing::ReadBytes("ZT003"), data_);
    EXPECT_EQ(testing::ReadBytes(TemporaryName("ZT003", 0)), Bytes(1, 7));
    EXPECT_EQ(testing::ReadBytes(TemporaryName("ZT003", 1)), Bytes(1, 8));
    EXPECT_EQ(Names().size(), 3u);
}

TEST(TemporaryNames, CannotBeTakenForOutputFilesAndCarryThePid) {
    const std::string first = TemporaryName("ZT004", 0);
    const std::string prefix = ".vorbex-ZT004." + std::to_string(getpid()) + "-";
    // The prefix, then sixteen hex digits, then the four characters of ".tmp".
    ASSERT_EQ(first.size(), prefix.size() + 16 + 4) << first;
    EXPECT_EQ(first.substr(0, prefix.size()), prefix);
    // The first character after the prefix that is not a hex digit must be the dot of ".tmp",
    // exactly sixteen places on.
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef", prefix.size()), prefix.size() + 16);
    EXPECT_EQ(first.substr(first.size() - 4), ".tmp");
    EXPECT_EQ(TemporaryName("ZT004", 0), first);
    EXPECT_NE(TemporaryName("ZT004", 1), first);
}

}  // namespace
}  // namespace vorbex
