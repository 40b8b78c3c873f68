// SHA-256 after FIPS 180-4. Both implementations share the padding and differ
// only in the compression function. The one on the SHA extensions is compiled
// for them alone, not for the whole program, and is picked at run time, so
// that the binary still runs on x86-64 CPUs without them.
#include "sha256.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "sha256_detail.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define VORBEX_SHA256_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace vorbex {
namespace {

using Digest = std::array<std::uint8_t, 32>;
using State = std::array<std::uint32_t, 8>;
using Compress = void (*)(State& state, const std::uint8_t* blocks, std::size_t count);

constexpr std::size_t kBlock = 64;

constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr State kInitial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Byte by byte, so that the digest does not depend on the host's byte order.
std::uint32_t LoadBigEndian(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

void CompressPortable(State& state, const std::uint8_t* blocks, std::size_t count) {
    for (; count > 0; --count, blocks += kBlock) {
        std::array<std::uint32_t, 64> w;
        for (std::size_t t = 0; t < 16; ++t) {
            w[t] = LoadBigEndian(blocks + 4 * t);
        }
        for (std::size_t t = 16; t < 64; ++t) {
            const std::uint32_t s0 =
                std::rotr(w[t - 15], 7) ^ std::rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const std::uint32_t s1 =
                std::rotr(w[t - 2], 17) ^ std::rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        State v = state;
        for (std::size_t t = 0; t < 64; ++t) {
            const auto [a, b, c, d, e, f, g, h] = v;
            const std::uint32_t t1 = h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) +
                                     ((e & f) ^ (~e & g)) + kRound[t] + w[t];
            const std::uint32_t t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) +
                                     ((a & b) ^ (a & c) ^ (b & c));
            v = {t1 + t2, a, b, c, d + t1, e, f, g};
        }
        for (std::size_t i = 0; i < 8; ++i) {
            state[i] += v[i];
        }
    }
}

#ifdef VORBEX_SHA256_X86
#define VORBEX_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// Lanes are named from the highest down, as in Intel's documentation: the
// round instruction keeps the state in two registers, ABEF and CDGH.

VORBEX_SHA_TARGET inline __m128i Load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

VORBEX_SHA_TARGET inline void Store(void* p, __m128i value) {
    _mm_storeu_si128(static_cast<__m128i*>(p), value);
}

// Four rounds; the instruction does two, on the low two words it is given.
VORBEX_SHA_TARGET inline void FourRounds(__m128i& abef, __m128i& cdgh, __m128i words,
                                         std::size_t group) {
    const __m128i wk = _mm_add_epi32(words, Load(&kRound[4 * group]));
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0E));
}

// The next four schedule words, from the sixteen before them, oldest first.
VORBEX_SHA_TARGET inline __m128i NextWords(__m128i w0, __m128i w4, __m128i w8, __m128i w12) {
    const __m128i w9 = _mm_alignr_epi8(w12, w8, 4);
    return _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(w0, w4), w9), w12);
}

VORBEX_SHA_TARGET void CompressSha(State& state, const std::uint8_t* blocks, std::size_t count) {
    const __m128i cdab = _mm_shuffle_epi32(Load(&state[0]), 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(Load(&state[4]), 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    // The message words are big-endian.
    const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0b, 0x0405060700010203);
    for (; count > 0; --count, blocks += kBlock) {
        const __m128i abef_in = abef, cdgh_in = cdgh;
        __m128i w0 = _mm_shuffle_epi8(Load(blocks), swap);
        __m128i w1 = _mm_shuffle_epi8(Load(blocks + 16), swap);
        __m128i w2 = _mm_shuffle_epi8(Load(blocks + 32), swap);
        __m128i w3 = _mm_shuffle_epi8(Load(blocks + 48), swap);
        FourRounds(abef, cdgh, w0, 0);
        FourRounds(abef, cdgh, w1, 1);
        FourRounds(abef, cdgh, w2, 2);
        FourRounds(abef, cdgh, w3, 3);
        for (std::size_t group = 4; group < 16; group += 4) {
            w0 = NextWords(w0, w1, w2, w3);
            FourRounds(abef, cdgh, w0, group);
            w1 = NextWords(w1, w2, w3, w0);
            FourRounds(abef, cdgh, w1, group + 1);
            w2 = NextWords(w2, w3, w0, w1);
            FourRounds(abef, cdgh, w2, group + 2);
            w3 = NextWords(w3, w0, w1, w2);
            FourRounds(abef, cdgh, w3, group + 3);
        }
        abef = _mm_add_epi32(abef, abef_in);
        cdgh = _mm_add_epi32(cdgh, cdgh_in);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    Store(&state[0], _mm_blend_epi16(feba, dchg, 0xF0));
    Store(&state[4], _mm_alignr_epi8(dchg, feba, 8));
}

// Every CPU with the SHA extensions has SSE4.1 and SSSE3 as well.
bool CpuHasSha() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & (1u << 29)) != 0;
}
#endif

Digest Hash(std::span<const std::uint8_t> data, Compress compress) {
    State state = kInitial;
    const std::size_t whole = data.size() / kBlock;
    compress(state, data.data(), whole);

    // The marker byte and the 8-byte length follow the last bytes, spilling
    // into a second block when fewer than nine bytes of the first are free.
    const std::span<const std::uint8_t> rest = data.subspan(whole * kBlock);
    std::array<std::uint8_t, 2 * kBlock> tail{};
    std::ranges::copy(rest, tail.begin());
    tail[rest.size()] = 0x80;
    const std::size_t tail_size = rest.size() < kBlock - 8 ? kBlock : 2 * kBlock;
    const std::uint64_t bits = std::uint64_t{data.size()} * 8;
    for (std::size_t i = 0; i < 8; ++i) {
        tail[tail_size - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    compress(state, tail.data(), tail_size / kBlock);

    Digest digest;
    for (std::size_t i = 0; i < 32; ++i) {
        digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (24 - 8 * (i % 4)));
    }
    return digest;
}

}  // namespace

Digest Sha256Portable(std::span<const std::uint8_t> data) {
    return Hash(data, CompressPortable);
}

bool Sha256Accelerated([[maybe_unused]] std::span<const std::uint8_t> data,
                       [[maybe_unused]] Digest& digest) {
#ifdef VORBEX_SHA256_X86
    static const bool cpu_has_sha = CpuHasSha();
    if (cpu_has_sha) {
        digest = Hash(data, CompressSha);
        return true;
    }
#endif
    return false;
}

Digest Sha256(std::span<const std::uint8_t> data) {
    Digest digest;
    if (!Sha256Accelerated(data, digest)) {
        digest = Sha256Portable(data);
    }
    return digest;
}

}  // namespace vorbex
