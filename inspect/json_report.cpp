// One JSON object a line per image (JSON Lines), for jq and scripts. Every
// string is valid UTF-8 with its control characters escaped, whatever bytes
// it came from; where the bytes matter, they are there in hex as well.
#include <algorithm>

#include "report.h"

namespace vorbex::inspect {

namespace {

// The length of the valid UTF-8 sequence at the start of `s`, or 0.
std::size_t Utf8Length(std::string_view s) {
    // Each byte is read as unsigned so that the range tests below work whatever the signedness of
    // char.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // The lead byte sets the length. C0 and C1 are excluded because they could only begin overlong
    // forms, and continuation bytes (80 to BF) and F5 and above give 0.
    const std::size_t n = b(0) < 0x80                   ? 1
                          : b(0) >= 0xC2 && b(0) < 0xE0 ? 2
                          : b(0) >= 0xE0 && b(0) < 0xF0 ? 3
                          : b(0) >= 0xF0 && b(0) < 0xF5 ? 4
                                                        : 0;
    // A sequence that its lead byte says is longer than the bytes left counts as truncated and is
    // invalid.
    if (n == 0 || n > s.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < n; ++i) {
        // Each byte after the lead byte must have the form 10xxxxxx.
        if ((b(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // No overlong forms, UTF-16 surrogates or code points past U+10FFFF.
    if ((n == 3 && ((b(0) == 0xE0 && b(1) < 0xA0) || (b(0) == 0xED && b(1) >= 0xA0))) ||
        (n == 4 && ((b(0) == 0xF0 && b(1) < 0x90) || (b(0) == 0xF4 && b(1) >= 0x90)))) {
        // For example, E0 80 80 is an overlong zero and ED A0 80 is a surrogate, so both are
        // rejected here.
        return 0;
    }
    return n;
}

// An empty string counts as valid.
bool IsUtf8(std::string_view s) {
    for (std::size_t n; !s.empty(); s.remove_prefix(n)) {
        if ((n = Utf8Length(s)) == 0) {
            return false;
        }
    }
    return true;
}

// `s` as a JSON string; a byte that is no part of valid UTF-8 becomes U+FFFD.
std::string Str(std::string_view s) {
    std::string out = "\"";
    while (!s.empty()) {
        const std::size_t n = Utf8Length(s);
        const auto c = static_cast<unsigned char>(s[0]);
        if (n == 0) {
            // Each invalid byte becomes its own U+FFFD, because the loop then moves on by a single
            // byte.
            out += "\\ufffd";
        } else if (c == '"' || c == '\\') {
            out += std::string("\\") + s[0];
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00" + Hex(s.substr(0, 1));
        } else {
            out += s.substr(0, n);
        }
        // n is 0 for an invalid byte, so the step is at least one byte and the loop always
        // advances.
        s.remove_prefix(std::max<std::size_t>(n, 1));
    }
    return out + "\"";
}

std::string N(std::int64_t value) {
    return std::to_string(value);
}

// The name is not escaped and the value is inserted as given, so callers pass values that are
// already JSON (via Str, N, Array or Object).
std::string Field(const char* name, const std::string& value) {
    return std::string("\"") + name + "\":" + value;
}

// `items` as a JSON array.
std::string Array(const std::vector<std::string>& items) {
    std::string out = "[";
    for (const std::string& item : items) {
        // The separator is added once anything follows the opening bracket, so the first item gets
        // no comma.
        out += (out.size() > 1 ? "," : "") + item;
    }
    return out + "]";
}

std::string Object(std::initializer_list<std::string> fields) {
    std::string out = "{";
    for (const std::string& field : fields) {
        out += (out.size() > 1 ? "," : "") + field;
    }
    return out + "}";
}

// path_hex is added only when the path is not valid UTF-8, since only then has Str replaced any of
// its bytes.
std::string PathFields(std::string_view path) {
    return Field("type", "\"image\"") + "," + Field("path", Str(path)) +
           (IsUtf8(path) ? "" : std::string(",") + Field("path_hex", Str(Hex(path))));
}

std::string LoadJson(const Disk& disk) {
    std::vector<std::string> absent;
    // Only entries that actually received data count as sectors; listed IDs whose length is zero
    // are left out.
    std::int64_t sectors = 0;
    for (const LoadRecord::Sector& s : disk.record.sectors) {
        sectors += s.length > 0 ? 1 : 0;
    }
    for (int t = kFirstLoadedTrack; t <= kLastLoadedTrack; ++t) {
        if (!disk.listed[static_cast<std::size_t>(t)]) {
            absent.push_back(N(t));
        }
    }
    return Object({Field("bytes", N(static_cast<std::int64_t>(disk.bytes))),
                   Field("capacity", N(ImageBuffer::kSize)), Field("sectors", N(sectors)),
                   Field("cut", disk.record.cut ? "true" : "false"),
                   Field("tracks_present", N(static_cast<std::int64_t>(148 - absent.size()))),
                   Field("tracks_absent", Array(absent))});
}

}  // namespace

// A failed image still yields one line, carrying the same path fields as a report.
std::string JsonFailure(std::string_view path, std::string_view failure) {
    return std::string("{") + PathFields(path) + "," + Field("error", Str(failure)) + "}\n";
}

std::string JsonReport(std::string_view path, const Inspection& x, std::string_view failure) {
    std::vector<std::string> disks;
    for (std::size_t d = 0; d < x.disks.size(); ++d) {
        const Disk& disk = x.disks[d];
        // Media and name each appear twice: readable, and raw as a byte or in hex. The load object
        // appears only for a loaded disk and is null otherwise.
        disks.push_back(Object(
            {Field("index", N(static_cast<std::int64_t>(d))), Field("offset", N(disk.offset)),
             Field("size", N(disk.size)), Field("media", Str(MediaName(disk.mediaType))),
             Field("media_byte", N(disk.mediaType)), Field("write_protect", N(disk.writeProtect)),
             Field("name", Str(Readable(disk.name))), Field("name_hex", Str(Hex(disk.name))),
             Field("loaded", disk.loaded ? "true" : "false"),
             Field("load", disk.loaded ? LoadJson(disk) : "null")}));
    }
    std::vector<std::string> files;
    for (const File& f : x.files) {
        // from is null when no sector supplied the file's first byte.
        const std::string from =
            f.imageOffset < 0
                ? "null"
                : Object({Field("track", N(f.track)), Field("c", N(f.id.c)), Field("h", N(f.id.h)),
                          Field("r", N(f.id.r)), Field("n", N(f.id.n)),
                          Field("sector_offset", N(static_cast<std::int64_t>(f.sectorOffset))),
                          Field("image_offset", N(f.imageOffset))});
        files.push_back(
            Object({Field("name", Str(f.name)), Field("disk", N(f.disk)),
                    Field("block", N(static_cast<std::int64_t>(f.block))),
                    Field("blocks", N(static_cast<std::int64_t>(f.blocks))),
                    Field("length", N(static_cast<std::int64_t>(f.blocks * kBlockSize))),
                    Field("sha256",
                          Str(Hex(std::string_view(reinterpret_cast<const char*>(f.sha256.data()),
                                                   f.sha256.size())))),
                    Field("leftover", f.leftover ? "true" : "false"), Field("from", from)}));
    }
    // These strings are already quoted JSON and are indexed directly by the miss's kind value.
    static const char* const kMissKinds[] = {"\"no-end\"", "\"past-buffer\"", "\"not-a-start\""};
    std::vector<std::string> misses;
    for (const Miss& m : x.misses) {
        misses.push_back(Object({Field("disk", N(m.disk)),
                                 Field("block", N(static_cast<std::int64_t>(m.miss.block))),
                                 Field("kind", kMissKinds[m.miss.kind])}));
    }
    std::vector<std::string> damage;
    for (const Damage& d : x.damage) {
        std::vector<std::string> places;
        for (const std::string& place : d.places) {
            places.push_back(Str(place));
        }
        // Only the kinds that were seen appear, each with the places that were kept for it.
        if (d.count > 0) {
            damage.push_back(Object({Field("kind", Str(d.kind)), Field("what", Str(d.what)),
                                     Field("count", N(d.count)), Field("places", Array(places))}));
        }
    }
    // Each report ends in a newline so that every image takes exactly one line of JSON Lines, and
    // an empty failure becomes a null error.
    return std::string("{") + PathFields(path) + "," +
           Field("error", failure.empty() ? "null" : Str(failure)) + "," +
           Field("size", N(static_cast<std::int64_t>(x.imageSize))) + "," +
           Field("disks", Array(disks)) + "," + Field("files", Array(files)) + "," +
           Field("near_misses", Array(misses)) + "," + Field("damage", Array(damage)) + "}\n";
}

}  // namespace vorbex::inspect
