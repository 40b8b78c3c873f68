// The report a person reads in a terminal: a short block per image, its
// columns aligned.
#include <algorithm>
#include <vector>

#include "report.h"

namespace vorbex::inspect {

namespace {

using Row = std::vector<std::string>;

// `rows` with each column as wide as its widest cell, two spaces apart.
std::string Columns(const std::vector<Row>& rows) {
    // Widths are taken over every row first, the header included, so the widest cell in any row
    // sets its column; rows may differ in length.
    std::vector<std::size_t> widths;
    for (const Row& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string text;
    for (const Row& row : rows) {
        // Each cell is preceded by one space, making a four-space indent; cells are padded to
        // their width plus one space, so columns sit at least two spaces apart, and the last cell
        // is not padded, so no line ends in spaces.
        std::string line = "   ";
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += " " + row[c] +
                    std::string(c + 1 < row.size() ? widths[c] - row[c].size() + 1 : 0, ' ');
        }
        text += line + "\n";
    }
    return text;
}

std::string N(std::uint64_t value) {
    return std::to_string(value);
}

// The tracks of 5 to 152 that listed no ID, as ranges: "5-9, 100".
std::string Absent(const Disk& disk) {
    std::string ranges;
    // Trace: with tracks 5 to 9 unlisted and 10 listed, the inner loop moves last from 5 to 9,
    // appends "5-9", and sets t to 9 so that the scan resumes at 10.
    for (int t = kFirstLoadedTrack; t <= kLastLoadedTrack; ++t) {
        if (disk.listed[static_cast<std::size_t>(t)]) {
            continue;
        }
        int last = t;
        while (last < kLastLoadedTrack && !disk.listed[static_cast<std::size_t>(last) + 1]) {
            ++last;
        }
        ranges += (ranges.empty() ? "" : ", ") + N(static_cast<std::uint64_t>(t)) +
                  (last > t ? std::string("-") + N(static_cast<std::uint64_t>(last)) : "");
        t = last;
    }
    // When every track in the range was listed, the text says "none" rather than nothing.
    return ranges.empty() ? "none" : ranges;
}

}  // namespace

std::string TextReport(std::string_view path, const Inspection& x, std::string_view failure) {
    std::string text = std::string(path) + ": " + N(x.imageSize) + " bytes, " + N(x.disks.size()) +
                       (x.disks.size() == 1 ? " disk, " : " disks, ") + N(x.files.size()) +
                       (x.files.size() == 1 ? " file" : " files") +
                       (failure.empty() ? "" : " before a failed read: " + std::string(failure)) +
                       "\n";
    std::vector<Row> disks{{"disk", "offset", "size", "media", "protect", "loaded", "name"}};
    for (std::size_t d = 0; d < x.disks.size(); ++d) {
        const Disk& disk = x.disks[d];
        disks.push_back(
            {N(d), N(static_cast<std::uint64_t>(disk.offset)), N(disk.size),
             MediaName(disk.mediaType), Hex(std::string(1, static_cast<char>(disk.writeProtect))),
             disk.loaded ? "yes" : "no", std::string("\"") + Readable(disk.name) + "\""});
    }
    text += Columns(disks);
    // The loop ends at the first disk that was not loaded, so no load line is printed for that
    // disk or for any disk after it.
    for (std::size_t d = 0; d < x.disks.size() && x.disks[d].loaded; ++d) {
        const LoadRecord& record = x.disks[d].record;
        // Only sectors whose length is above zero are counted.
        const auto sectors =
            std::count_if(record.sectors.begin(), record.sectors.end(),
                          [](const LoadRecord::Sector& s) { return s.length > 0; });
        text += "    disk " + N(d) + " loaded " + N(x.disks[d].bytes) + " of " +
                N(ImageBuffer::kSize) + " bytes from " + N(static_cast<std::uint64_t>(sectors)) +
                " sectors" + (record.cut ? ", cut at the buffer's end" : "") +
                "; tracks 5-152 absent: " + Absent(x.disks[d]) + "\n";
    }
    if (!x.files.empty()) {
        std::vector<Row> files{{"file", "disk", "block", "blocks", "length", "track", "C", "H", "R",
                                "N", "at", "image offset", "sha256"}};
        for (const File& f : x.files) {
            // A negative image offset marks a file whose place in the image is unknown; its track,
            // C, H, R, N and both offsets then print as "-".
            const bool known = f.imageOffset >= 0;
            files.push_back(
                {f.name, N(static_cast<std::uint64_t>(f.disk)) + (f.leftover ? "*" : ""),
                 N(f.block), N(f.blocks), N(f.blocks * kBlockSize),
                 known ? N(static_cast<std::uint64_t>(f.track)) : "-", known ? N(f.id.c) : "-",
                 known ? N(f.id.h) : "-", known ? N(f.id.r) : "-", known ? N(f.id.n) : "-",
                 known ? N(f.sectorOffset) : "-",
                 known ? N(static_cast<std::uint64_t>(f.imageOffset)) : "-",
                 Hex(std::string_view(reinterpret_cast<const char*>(f.sha256.data()),
                                      f.sha256.size()))});
        }
        text += Columns(files);
        if (std::any_of(x.files.begin(), x.files.end(), [](const File& f) { return f.leftover; })) {
            text += "    * in bytes that the disk before left in the buffer\n";
        }
    }
    // m.miss.kind indexes this table directly, so it has to be 0, 1 or 2, in this order.
    static const char* const kMissWords[] = {
        "no end within 12 blocks", "end search would leave the buffer", "never a starting block"};
    // Only the first kPlacesShown misses get a line each; the rest are summed up in a single count
    // line.
    for (std::size_t i = 0; i < x.misses.size() && i < kPlacesShown; ++i) {
        const Miss& m = x.misses[i];
        text += "    near miss: disk " + N(static_cast<std::uint64_t>(m.disk)) + " block " +
                N(m.miss.block) + ": header passes, " + kMissWords[m.miss.kind] + "\n";
    }
    if (x.misses.size() > kPlacesShown) {
        text += "    near misses: " + N(x.misses.size() - kPlacesShown) + " more\n";
    }
    for (const Damage& d : x.damage) {
        // Kinds of damage with a count of zero print nothing.
        if (d.count > 0) {
            text += "    damage: " + std::string(d.what) + " (" +
                    N(static_cast<std::uint64_t>(d.count)) + "x)";
            for (const std::string& place : d.places) {
                // The first place, found by its address, follows a colon and the others a
                // semicolon; when the count exceeds the places kept, a closing "; ..." shows that
                // some were left out.
                text += (&place == &d.places.front() ? ": " : "; ") + place;
            }
            text += d.count > static_cast<int>(d.places.size()) ? "; ...\n" : "\n";
        }
    }
    return text;
}

}  // namespace vorbex::inspect
