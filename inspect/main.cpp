// vorbex-inspect: says what vorbex would write for each image given, and why
// it writes no more, without writing anything but the report.
#include <pthread.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "console_text.h"
#include "file.h"
#include "inspection.h"
#include "messages.h"
#include "report.h"

namespace {

using namespace vorbex;

constexpr int kUsageError = 2;

const char kUsage[] =
    "Usage: vorbex-inspect [--json] IMAGE...\n"
    "Says what vorbex would write for each D88 image, and why it writes no more.\n"
    "  --json     one JSON object a line per image, for scripts\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "Exit status: 0 when every image was read, 1 when one could not be opened\n"
    "or read or the report could not be written, 2 for a wrong command line.\n";

template <typename Char>
bool Is(const Char* arg, const char* word) {
    for (; *word != '\0'; ++arg, ++word) {
        if (*arg != static_cast<Char>(*word)) {
            return false;
        }
    }
    return *arg == 0;
}

std::string Message(const std::string& text) {
    return "vorbex-inspect: " + text + "\n";
}

void Say(const std::string& message) {
    std::fflush(stdout);
    WriteText(stderr, Message(message));
}

// What one image gives: the report for standard output, the messages for
// standard error, and the counts for the summary.
struct Outcome {
    std::string report;
    std::string messages;
    std::size_t files = 0;
    bool failed = false;
};

template <typename Char>
Outcome Examine(const Char* path, bool json, D88Reader& reader, ImageBuffer& buffer) {
    Outcome out;
    const std::string name = DisplayName(path);
    if (!reader.Open(path)) {
        std::error_code error;
        (void)File::Open(path, error);
        const std::string reason =
            ReasonText(error ? error : std::make_error_code(std::errc::io_error));
        out.messages = Message("cannot open " + name + ": " + reason);
        out.report =
            json ? inspect::JsonFailure(name, reason) : name + ": cannot open: " + reason + "\n";
        out.failed = true;
        return out;
    }
    const inspect::Inspection inspection =
        inspect::Inspect(reader, buffer, [&] { return reader.Open(path); });
    std::string failure;
    if (inspection.readError) {
        failure = ReadFailureReason(inspection.readError);
        out.messages = Message("cannot read " + name + ": " + failure);
        out.failed = true;
    }
    out.files = inspection.files.size();
    out.report = json ? inspect::JsonReport(name, inspection, failure)
                      : inspect::TextReport(name, inspection, failure);
    // The next image starts on a zero buffer, as a run of vorbex does.
    std::size_t used = 0;
    for (const inspect::Disk& disk : inspection.disks) {
        used = std::max(used, disk.bytes);
    }
    std::memset(buffer.Bytes().data(), 0, used);
    return out;
}

// Images are examined by the main thread and, where one can be started, a
// second one, each with its own reader and buffer; reports are written in
// the order the images were given. A worker runs at most kAhead images ahead
// of the writing, so that memory stays bounded however many images there are.
template <typename Char>
class Batch {
  public:
    static constexpr std::size_t kAhead = 16;

    Batch(const std::vector<const Char*>& images, bool json) : images_(images), json_(json) {}

    // Takes the next image not yet taken, if the window allows; false when
    // none is left or (with wait false) the window is full.
    bool Take(std::size_t& index, bool wait) {
        std::unique_lock lock(mutex_);
        while (next_ < images_.size() && next_ >= written_ + kAhead) {
            if (!wait) {
                return false;
            }
            changed_.wait(lock);
        }
        if (next_ >= images_.size()) {
            return false;
        }
        index = next_++;
        return true;
    }

    void Examine(std::size_t index, D88Reader& reader, ImageBuffer& buffer) {
        Outcome outcome = ::Examine(images_[index], json_, reader, buffer);
        const std::lock_guard lock(mutex_);
        slots_[index % kAhead] = {std::move(outcome), true};
        changed_.notify_all();
    }

    // Hands out the outcome of the next image in order, examining images
    // itself while that one is not ready; false when every image is done.
    bool Next(Outcome& outcome, D88Reader& reader, ImageBuffer& buffer) {
        if (written_ == images_.size()) {
            return false;
        }
        std::size_t index = 0;
        std::unique_lock lock(mutex_);
        while (!slots_[written_ % kAhead].ready) {
            lock.unlock();
            if (Take(index, false)) {
                Examine(index, reader, buffer);
                lock.lock();
            } else {
                lock.lock();
                if (!slots_[written_ % kAhead].ready) {
                    changed_.wait(lock);
                }
            }
        }
        Slot& slot = slots_[written_ % kAhead];
        outcome = std::move(slot.outcome);
        slot.ready = false;
        ++written_;
        changed_.notify_all();
        return true;
    }

  private:
    struct Slot {
        Outcome outcome;
        bool ready = false;
    };
    const std::vector<const Char*>& images_;
    const bool json_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;
    std::size_t written_ = 0;
    std::array<Slot, kAhead> slots_{};
};

template <typename Char>
struct Helper {
    Batch<Char>* batch;
    std::unique_ptr<ImageBuffer> buffer;
    D88Reader reader;
};

template <typename Char>
void* HelpOut(void* arg) {
    auto* helper = static_cast<Helper<Char>*>(arg);
    std::size_t index = 0;
    while (helper->batch->Take(index, true)) {
        helper->batch->Examine(index, helper->reader, *helper->buffer);
    }
    return nullptr;
}

template <typename Char>
int Run(int argc, Char** argv) {
    KeepStandardDescriptors();
    bool json = false;
    bool optionsDone = false;
    std::vector<const Char*> images;
    for (int i = 1; i < argc; ++i) {
        const Char* arg = argv[i];
        if (optionsDone || arg[0] != '-' || arg[1] == 0) {
            images.push_back(arg);
        } else if (Is(arg, "--")) {
            optionsDone = true;
        } else if (Is(arg, "--json")) {
            json = true;
        } else if (Is(arg, "--help") || Is(arg, "--version")) {
            WriteText(stdout, Is(arg, "--help") ? kUsage : "vorbex-inspect " VORBEX_VERSION "\n");
            return std::fflush(stdout) == 0 ? 0 : 1;
        } else {
            Say("unknown option " + DisplayName(arg) + "\n" + kUsage);
            return kUsageError;
        }
    }
    if (images.empty()) {
        Say(std::string("no image given\n") + kUsage);
        return kUsageError;
    }
    std::unique_ptr<ImageBuffer> buffer = ImageBuffer::Create();
    if (!buffer) {
        Say("out of memory");
        return 1;
    }
    D88Reader reader;
    Batch<Char> batch(images, json);
    // A second thread only pays when there is more than one image; where it
    // cannot be had (no memory, no thread), the main thread does it all.
    Helper<Char> helper{&batch, images.size() > 1 ? ImageBuffer::Create() : nullptr, {}};
    pthread_t thread{};
    const bool helped =
        helper.buffer && pthread_create(&thread, nullptr, HelpOut<Char>, &helper) == 0;

    // A progress line goes where a person watches while the report goes to a
    // file or a pipe.
    const bool progress = images.size() > 1 && IsTerminal(stderr) && !IsTerminal(stdout);
    std::size_t failed = 0;
    std::size_t withFiles = 0;
    std::size_t files = 0;
    Outcome outcome;
    for (std::size_t i = 0; batch.Next(outcome, reader, *buffer); ++i) {
        if (progress) {
            WriteText(stderr, "\r\x1b[K[" + std::to_string(i + 1) + "/" +
                                  std::to_string(images.size()) + "] " + DisplayName(images[i]));
        }
        if (!outcome.messages.empty()) {
            std::fflush(stdout);
            WriteText(stderr, outcome.messages);
        }
        failed += outcome.failed ? 1u : 0u;
        withFiles += outcome.files > 0 ? 1u : 0u;
        files += outcome.files;
        WriteText(stdout, outcome.report);
    }
    if (helped) {
        pthread_join(thread, nullptr);
    }
    if (progress) {
        WriteText(stderr, "\r\x1b[K");
    }
    if (!json && images.size() > 1) {
        WriteText(stdout, std::to_string(images.size()) + " images, " + std::to_string(withFiles) +
                              " with files, " + std::to_string(files) + " files, " +
                              std::to_string(failed) + " failed\n");
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        Say("cannot write standard output: " +
            ReasonText({errno != 0 ? errno : EIO, std::generic_category()}));
        return 1;
    }
    return failed > 0 ? 1 : 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return Run(argc, argv);
}
#else
int main(int argc, char** argv) {
    return Run(argc, argv);
}
#endif
