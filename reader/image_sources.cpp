#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "image_cache.h"
#include "page_memory.h"

namespace vorbex {

namespace {

class FileSource : public ImageSource {
  public:
    explicit FileSource(File file) : file_(std::move(file)) {}

    ReadResult ReadAt(std::uint64_t offset, std::span<std::uint8_t> dest) override {
        return file_.ReadAt(offset, dest);
    }
    std::uint64_t Size() override { return file_.Size(); }

  private:
    File file_;
};

// A stream gives its bytes once, in order, while the reader jumps about. It is
// taken in pieces of one huge page each, so that nothing moves as it grows,
// a piece costs one page fault where the system has huge pages, and memory is
// its bytes and at most one piece more.
class StreamSource : public ImageSource {
  public:
    StreamSource(File file, std::uint64_t limit) : file_(std::move(file)), limit_(limit) {}

    ReadResult ReadAt(std::uint64_t offset, std::span<std::uint8_t> dest) override {
        // A stream that could not be taken whole is not read at all: what it
        // gave is not the image.
        if (const std::error_code failure = Take()) {
            return {0, failure};
        }
        std::size_t done = 0;
        for (std::size_t take; done < dest.size() && offset < size_; done += take, offset += take) {
            const std::size_t within = offset % kPiece;
            take = static_cast<std::size_t>(
                std::min<std::uint64_t>({dest.size() - done, kPiece - within, size_ - offset}));
            std::memcpy(dest.data() + done, pieces_[offset / kPiece]->data() + within, take);
        }
        return {done, {}};
    }

    std::uint64_t Size() override { return Take() ? 0 : size_; }

  private:
    static constexpr std::size_t kPiece = std::size_t{2} << 20;

    // Takes the stream at the first call; the failure, if that failed.
    std::error_code Take() {
        if (!file_.IsOpen()) {
            return failure_;
        }
        pieces_.reserve(static_cast<std::size_t>(limit_ / kPiece + 1));
        for (ReadResult got{kPiece, {}}; got.count == kPiece && !got.error && size_ < limit_;) {
            std::unique_ptr<PageMemory> piece(new (std::nothrow) PageMemory(kPiece));
            if (!piece || piece->data() == nullptr) {
                failure_ = std::make_error_code(std::errc::not_enough_memory);
                break;
            }
            got = file_.Read(
                std::span(piece->data(), std::min<std::uint64_t>(kPiece, limit_ - size_)));
            pieces_.push_back(std::move(piece));
            size_ += got.count;
            failure_ = got.error;
        }
        // At the limit the stream is too long unless it ends right there; the
        // byte that tells is not kept.
        if (std::uint8_t next = 0; !failure_ && size_ == limit_) {
            const ReadResult got = file_.Read(std::span(&next, 1));
            failure_ = got.count > 0 ? std::make_error_code(std::errc::file_too_large) : got.error;
        }
        file_ = File();
        return failure_;
    }

    File file_;  // open until the stream is taken
    std::uint64_t limit_;
    std::vector<std::unique_ptr<PageMemory>> pieces_;
    std::uint64_t size_ = 0;
    std::error_code failure_;
};

}  // namespace

std::unique_ptr<ImageSource> OpenImageFile(const PathChar* path, std::uint64_t streamLimit) {
    std::error_code error;
    File file = File::Open(path, error);
    if (error) {
        return nullptr;
    }
    if (file.IsRandomAccess()) {
        return std::make_unique<FileSource>(std::move(file));
    }
    return std::make_unique<StreamSource>(std::move(file), streamLimit);
}

}  // namespace vorbex
