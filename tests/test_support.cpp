/*
 * Helpers for tests that run the vorbex tool: scratch folders, whole-file reads and writes, a
 * plain SHA-256, and starting the tool as a child process. RunVorbex builds a StartedRun, which
 * assembles the command line (wrapper, emulator, tool, arguments), starts the child with standard
 * input from /dev/null and its output sent to files in a private TempDir, and then waits. Wait
 * reads those files back into a RunResult once the child has ended. The StartedRun destructor
 * kills and reaps any child that was never waited for.
 */
#include "test_support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace vorbex::testing {

namespace fs = std::filesystem;

TempDir::TempDir(const fs::path& parent) {
    std::random_device device;
    // Random names may collide with folders already there; create_directory returns false for an
    // existing one, so up to 100 names are tried before giving up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = parent / ("vorbex-test-" + std::to_string(device()));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // Errors are swallowed so the destructor never throws; a test that fails while unwinding still
    // cleans up what it can.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path FastTempParent() {
#ifndef _WIN32
    std::error_code ec;
    const fs::path shm = "/dev/shm";
    // The in-memory folder is taken only if it exists and this process can write to it; otherwise,
    // and always on Windows, the system's temporary folder is used.
    if (fs::is_directory(shm, ec) && access(shm.c_str(), W_OK) == 0) {
        return shm;
    }
#endif
    return fs::temp_directory_path();
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    // In blocks: a byte-wise iterator is slow in unoptimised builds, and the
    // sweep reads a few hundred thousand files.
    Bytes bytes;
    char chunk[64 * 1024];
    // The final short read sets failbit, but gcount still holds the bytes it got, so that last
    // partial block is appended before the loop ends.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    }
    return bytes;
}

std::map<std::string, Bytes> ListFiles(const fs::path& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Folders and other non-regular entries are listed under their name with empty contents,
        // so a test still sees that they exist.
        files[name] = entry.is_regular_file() ? ReadBytes(entry.path()) : Bytes{};
    }
    return files;
}

std::vector<std::string> VorbexCommand() {
    // An empty VORBEX_COMMAND counts as unset, matching RunsOwnBuild. The words are split at any
    // whitespace, so an argument cannot contain a space.
    if (const char* command = std::getenv("VORBEX_COMMAND"); command && *command) {
        std::vector<std::string> words;
        std::istringstream in(command);
        for (std::string word; in >> word;) {
            words.push_back(word);
        }
        return words;
    }
    return {VORBEX_EXE};
}

namespace {

// The emulator's program and options (tests/CMakeLists.txt); none in a
// native build.
const std::vector<std::string>& EmulatorCommand() {
    // Built once and kept for the process; it stays empty unless the build defines
    // VORBEX_EMULATOR.
    static const std::vector<std::string> words = {
#ifdef VORBEX_EMULATOR
        VORBEX_EMULATOR
#endif
    };
    return words;
}

}  // namespace

bool RunsUnderEmulator() {
    return !EmulatorCommand().empty();
}

bool RunsOwnBuild() {
    const char* command = std::getenv("VORBEX_COMMAND");
    return command == nullptr || *command == '\0';
}

std::string LineEnd() {
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

std::string ReadText(const fs::path& path) {
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

#ifndef _WIN32

StartedRun::StartedRun(const std::vector<std::string>& args, const fs::path& cwd,
                       const RunOptions& options)
    : outPath_(options.stdoutPath ? fs::path(*options.stdoutPath) : capture_.path() / "stdout"),
      errPath_(capture_.path() / "stderr"),
      captureOut_(!options.stdoutPath) {
    if (options.input) {
        throw std::logic_error("text on standard input is given on Windows only");
    }
    // Order of the words: wrapper, then emulator, then the tool (options.command or
    // VorbexCommand()), then args. A wrapper like strace therefore traces the emulator as it runs
    // the tool.
    std::vector<std::string> command = options.wrapper;
    const std::vector<std::string>& emulator = EmulatorCommand();
    command.insert(command.end(), emulator.begin(), emulator.end());
    const std::vector<std::string> tool =
        options.command.empty() ? VorbexCommand() : options.command;
    command.insert(command.end(), tool.begin(), tool.end());
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings held by `command`, which must stay alive and unchanged until
    // posix_spawnp or execvp has used them.
    for (std::string& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (!options.beforeExec) {
        // Without work to do in the child, spawn: a fork copies the test
        // process's page tables, which under the sanitizers are large, and
        // the sweep starts thousands of runs.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The same redirections the fork branch makes by hand: stdin from /dev/null, stdout and
        // stderr truncated or created with mode 0644, then the working folder.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) {
            // In this branch a failure to start is reported here as an exception; the fork branch
            // can only report it through the child's exit code.
            throw std::runtime_error("cannot start " + command[0]);
        }
    } else {
        pid = fork();
    }
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    // Reached only in the forked child, since posix_spawnp never returns 0 in pid. Exit 126 means
    // redirection or chdir failed; 127 means execvp failed.
    if (pid == 0) {
        const int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || chdir(cwd.c_str()) != 0) {
            _exit(126);
        }
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // This runs after the redirection, so anything it prints lands in the captured files.
        // Limits or signal settings it makes carry over across exec.
        if (options.beforeExec) {
            options.beforeExec();
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    pid_ = pid;
}

StartedRun::~StartedRun() {
    // A run that was never waited for is killed and reaped so it leaves no zombie. Wait sets pid_
    // to -1, which skips this.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

RunResult StartedRun::Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("cannot wait for the tool");
        }
    }
    pid_ = -1;
    RunResult result;
    // A signal becomes 128 plus its number, so a child killed by SIGKILL (9) reports 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (captureOut_) {
        result.out = ReadText(outPath_);
    }
    result.err = ReadText(errPath_);
    return result;
}

#endif  // _WIN32: run_windows.cpp starts the tool there

// FIPS 180-4, written plainly for the tests: the inspector has its own,
// which is what some of them check.
std::string Sha256Hex(const Bytes& message) {
    // The 64 round constants and, below, the 8 initial hash words of SHA-256, as the standard
    // gives them.
    static const std::uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // The whole blocks are read in place, images of some hundred MB among
    // them; only the last, padded with 0x80, zeros and the length, is copied.
    const std::size_t whole = message.size() / 64 * 64;
    // Example: a 100-byte message gives whole = 64 and a 36-byte tail. Adding 0x80 makes 37 bytes,
    // 19 zeros bring it to 56, and the 8 length bytes make one 64-byte block. A 60-byte tail pads
    // to 120 instead, giving two blocks.
    Bytes tail(message.begin() + static_cast<std::ptrdiff_t>(whole), message.end());
    tail.push_back(0x80);
    while (tail.size() % 64 != 56) {
        tail.push_back(0);
    }
    for (int i = 7; i >= 0; --i) {
        // The message length in bits goes in big-endian order, most significant byte first; 60
        // bytes is 480 bits, written as 0x01E0 in the last two bytes.
        tail.push_back(static_cast<std::uint8_t>((std::uint64_t{message.size()} * 8) >> (8 * i)));
    }
    const auto rotr = [](std::uint32_t x, int n) { return x >> n | x << (32 - n); };
    const auto compress = [&](const std::uint8_t* block) {
        std::uint32_t w[64];
        for (int t = 0; t < 64; ++t) {
            if (t < 16) {
                const std::uint8_t* p = block + 4 * t;
                // Each schedule word is four message bytes read big-endian.
                w[t] = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                       std::uint32_t{p[2]} << 8 | p[3];
            } else {
                const std::uint32_t s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ w[t - 15] >> 3;
                const std::uint32_t s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ w[t - 2] >> 10;
                w[t] = w[t - 16] + s0 + w[t - 7] + s1;
            }
        }
        // The eight working words in named variables: shifting an array
        // each round costs more than the round itself under an emulator.
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        std::uint32_t e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int t = 0; t < 64; ++t) {
            const std::uint32_t t1 =
                hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[t] + w[t];
            const std::uint32_t t2 =
                (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        const std::uint32_t v[8] = {a, b, c, d, e, f, g, hh};
        for (int i = 0; i < 8; ++i) {
            h[i] += v[i];
        }
    };
    for (std::size_t at = 0; at < whole; at += 64) {
        compress(message.data() + at);
    }
    for (std::size_t at = 0; at < tail.size(); at += 64) {
        compress(tail.data() + at);
    }
    std::string hex;
    // Each hash word gives eight hex digits, most significant nibble first: 64 lowercase
    // characters in total.
    for (std::uint32_t word : h) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            hex += "0123456789abcdef"[(word >> shift) & 15];
        }
    }
    return hex;
}

RunResult RunVorbex(const std::vector<std::string>& args, const fs::path& cwd,
                    const RunOptions& options) {
    // The temporary StartedRun lives until Wait returns. Its destructor then removes the capture
    // folder, after the streams have already been read into the result.
    return StartedRun(args, cwd, options).Wait();
}

}  // namespace vorbex::testing
