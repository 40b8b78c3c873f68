// SHA-256 against published digests, for each implementation this build and
// CPU can run, and the two implementations against each other.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "sha256.h"
#include "sha256_detail.h"

namespace vorbex {
namespace {

using Digest = std::array<std::uint8_t, 32>;
using ByteSpan = std::span<const std::uint8_t>;

std::string Hex(const Digest& digest) {
    std::string text;
    for (const std::uint8_t byte : digest) {
        text += "0123456789abcdef"[byte >> 4];
        text += "0123456789abcdef"[byte & 15];
    }
    return text;
}

// The NIST examples, and 55 bytes, the longest tail that leaves room for the
// length in its own block (digest from coreutils' sha256sum).
const std::vector<std::pair<std::string, std::string>> kExamples = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnop"
     "qrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
};

template <typename Hash>
void ExpectExamples(Hash hash) {
    for (const auto& [message, digest] : kExamples) {
        const ByteSpan bytes(reinterpret_cast<const std::uint8_t*>(message.data()), message.size());
        EXPECT_EQ(Hex(hash(bytes)), digest) << message.size() << " bytes";
    }
}

// Whether the accelerated path runs. When Linux lists the SHA extensions among
// the CPU's flags it must, or the run-time check is wrong.
bool AcceleratedRuns() {
    Digest unused;
    if (Sha256Accelerated({}, unused)) {
        return true;
    }
#if defined(__linux__) && defined(__x86_64__)
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string word; cpuinfo >> word;) {
        EXPECT_NE(word, "sha_ni") << "the CPU has the SHA extensions, but they go unused";
    }
#endif
    return false;
}

TEST(Sha256, PortableGivesThePublishedDigests) {
    ExpectExamples(Sha256Portable);
}

TEST(Sha256, TheChosenImplementationGivesThePublishedDigests) {
    ExpectExamples(Sha256);
}

TEST(Sha256, AcceleratedGivesThePublishedDigests) {
    if (!AcceleratedRuns()) {
        GTEST_SKIP() << "no SHA extensions in this build or on this CPU";
    }
    ExpectExamples([](ByteSpan data) {
        Digest digest{};
        EXPECT_TRUE(Sha256Accelerated(data, digest));
        return digest;
    });
}

TEST(Sha256, BothImplementationsAgreeOnEveryLengthUpTo300) {
    if (!AcceleratedRuns()) {
        GTEST_SKIP() << "no SHA extensions in this build or on this CPU";
    }
    std::vector<std::uint8_t> pattern(301);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        pattern[i] = static_cast<std::uint8_t>(i * 167 + 13);
    }
    for (std::size_t length = 0; length <= 300; ++length) {
        // From offset 1, so that no load can rely on alignment.
        const ByteSpan data = ByteSpan(pattern).subspan(1, length);
        Digest accelerated{};
        ASSERT_TRUE(Sha256Accelerated(data, accelerated));
        EXPECT_EQ(Hex(accelerated), Hex(Sha256Portable(data))) << length << " bytes";
    }
}

}  // namespace
}  // namespace vorbex
