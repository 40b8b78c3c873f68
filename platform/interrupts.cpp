#include "interrupts.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include "file.h"

namespace vorbex {

namespace {

// Room for any path the system accepts (PATH_MAX on Linux); the tool's own
// temporary names take some fifty bytes.
constexpr std::size_t kMaxPath = 4096;

// The path is written only while `marked` is clear and read by the handler
// only while it is set; the fences keep the compiler from moving the copy of
// the path across the flag.
char markedPath[kMaxPath];
volatile std::sig_atomic_t marked = 0;

// Every catchable signal that ends a process by default but SIGPIPE, which
// only the write of a name raises, before its file is created. Windows runs a
// SIGINT handler on a thread of its own while the main thread may hold the
// file open, which no one can remove then: a Ctrl-C there can leave it.
constexpr int kSignals[] = {SIGINT,    SIGTERM,
#ifndef _WIN32
                            SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                            SIGVTALRM, SIGPROF, SIGXCPU
#endif
};

void OnSignal(int sig) {
    RemoveMarkedFile();
    // The signal is blocked while its handler runs, so the raise only makes
    // it pending: it takes its default action the moment the handler returns.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void InstallInterruptCleanup() {
    for (const int sig : kSignals) {
#ifndef _WIN32
        // Asked before anything is installed: installing first and setting
        // the signal back after would catch it for a moment. (Windows cannot
        // be asked without installing; its processes inherit no ignored ones.)
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
#endif
        std::signal(sig, OnSignal);
    }
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool MarkForRemoval(const char* path) {
    marked = 0;
    const std::size_t length = std::strlen(path);
    if (length >= kMaxPath) {
        return false;
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(markedPath, path, length + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    marked = 1;
    return true;
}

void ClearRemovalMark() {
    marked = 0;
}

void RemoveMarkedFile() {
    if (marked != 0) {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        RemoveFileNow(markedPath);
        marked = 0;
    }
}

}  // namespace vorbex
