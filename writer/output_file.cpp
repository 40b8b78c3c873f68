#include "output_file.h"

#include <chrono>

#include "file.h"
#include "interrupts.h"

namespace vorbex {

namespace {

// Names to try for one file. A leftover of an earlier run holds one only by a
// chance of about one in 2^64, so running out means something else is wrong.
constexpr int kMaxAttempts = 100;

// SplitMix64's finaliser: spreads every bit of `x` over the whole result.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

// Differs between runs: the pid in the name tells apart runs at the same
// time, and this a run from earlier ones with the same pid. The clock does
// that; the address of a local adds what address-space randomisation gives.
std::uint64_t RunSeed() {
    const int local = 0;
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return Mix(static_cast<std::uint64_t>(now)) ^ static_cast<std::uint64_t>(ticks) ^
           reinterpret_cast<std::uintptr_t>(&local);
}

}  // namespace

std::string TemporaryName(const std::string& name, int attempt) {
    // Fixed for the run; taken once, as asking for the pid is a system call.
    static const long pid = ProcessId();
    static const std::uint64_t seed = RunSeed();
    std::string temp = ".vorbex-" + name + "." + std::to_string(pid) + "-";
    const std::uint64_t hex = Mix(seed + static_cast<std::uint64_t>(attempt));
    for (int shift = 60; shift >= 0; shift -= 4) {
        temp.push_back("0123456789abcdef"[(hex >> shift) & 0xF]);
    }
    return temp + ".tmp";
}

std::error_code WriteFileWhole(const std::string& name, std::span<const std::uint8_t> data) {
    // The name is marked before the file exists. A name that is taken is
    // passed over: whatever holds it is not this run's.
    std::string temp;
    File file;
    std::error_code error = std::make_error_code(std::errc::file_exists);
    for (int attempt = 0; attempt < kMaxAttempts && error == std::errc::file_exists; ++attempt) {
        temp = TemporaryName(name, attempt);
        if (!MarkForRemoval(temp.c_str())) {
            return std::make_error_code(std::errc::filename_too_long);
        }
        file = File::CreateNew(temp.c_str(), error);
        if (error) {
            ClearRemovalMark();
        }
    }
    if (error) {
        return error;
    }
    error = file.Append(data);
    // A file whose close failed cannot be trusted (NFS, quotas).
    const std::error_code closed = file.Close();
    const std::error_code failure = error ? error : closed ? closed : RenameOnto(temp, name);
    if (failure) {
        RemoveMarkedFile();
    } else {
        ClearRemovalMark();
    }
    return failure;
}

}  // namespace vorbex
