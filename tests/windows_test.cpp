// What only Windows has. vorbex.exe, vorbex-inspect.exe and vorbex-drop.exe
// on images whose names no single ANSI code page holds: CTest runs the
// WindowsNames tests twice (tests/CMakeLists.txt), in a Japanese locale, code
// page 932, and in an English one, 1252. A program that passed a name through
// the ANSI code page would lose characters in one or the other, or open the
// look-alike that Windows' best-fit conversion makes of the name. Then the
// version and the manifest that vorbex.exe carries, read with the system's
// own calls.
#include <gtest/gtest.h>
#include <windows.h>
// winver.h after windows.h, which it needs.
#include <winver.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <set>
#include <span>
#include <thread>

#include "d88_builder.h"
#include "test_support.h"

namespace vorbex {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, testing::Bytes>;
using testing::RunResult;

std::string Utf8(const std::u8string& text) {
    return {text.begin(), text.end()};
}

// A name relative to the images' folder, and the look-alike that best-fit
// conversion makes of it, where that is another name.
struct Name {
    std::u8string name;
    std::u8string lookAlike;
};

// `path`, absolute, in the form the system takes at any length.
std::wstring LongForm(const fs::path& path) {
    return L"\\\\?\\" + fs::path(path).make_preferred().wstring();
}

// Every path under `dir`, relative to it. std::filesystem lists no folder
// past MAX_PATH (mingw-w64's _wopendir); the system does, behind \\?\.
std::set<std::u8string> Tree(const fs::path& dir) {
    std::set<std::u8string> tree;
    std::vector<fs::path> folders = {""};
    while (!folders.empty()) {
        const fs::path folder = folders.back();
        folders.pop_back();
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW(LongForm(dir / folder / "*").c_str(), &found);
        for (bool more = search != INVALID_HANDLE_VALUE; more;
             more = FindNextFileW(search, &found)) {
            const std::wstring_view name = found.cFileName;
            if (name != L"." && name != L"..") {
                tree.insert((folder / name).generic_u8string());
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    folders.push_back(folder / name);
                }
            }
        }
        FindClose(search);
    }
    return tree;
}

// Two disks of one embedded file each, the files different: with its disks
// the other way round the image gives other files. Few files, as wine makes
// each of them slowly.
testing::Bytes TwoDisks(bool swapped) {
    std::vector<imagemaker::Disk> disks(2);
    for (std::size_t d = 0; d < disks.size(); ++d) {
        // One 1024-byte sector on the first track scanned: the header that
        // starts a file, a fill of the disk's own, the zeros that end it.
        disks[d].tracks[5] =
            imagemaker::MakeTrack(5, 3, {1}, [&](std::uint8_t, testing::Bytes& data) {
                std::fill(data.begin(), data.end() - 3, static_cast<std::uint8_t>(0xA0 + d));
                const std::uint8_t header[] = {0x10, 0, 0x20, 0, 0x30, 0,
                                               0x40, 0, 0x50, 0, 0x60, 0};
                std::copy(std::begin(header), std::end(header), data.begin());
            });
    }
    if (swapped) {
        std::swap(disks[0], disks[1]);
    }
    return imagemaker::BuildImage(disks);
}

struct Extraction {
    RunResult run;
    Files files;
};

class WindowsNames : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* locale = std::getenv("LC_ALL");
        const std::string name = locale ? locale : "unset";
        const UINT expected = name.starts_with("ja_JP")   ? 932
                              : name.starts_with("en_US") ? 1252
                                                          : 0;
        // wine takes the code page from the locale's name alone, but makes
        // files with names outside ASCII only where the system has the locale.
        std::string problem;
        if (expected == 0) {
            problem = "LC_ALL is " + name + ": CTest runs these with ja_JP.UTF-8 and en_US.UTF-8";
        } else if (GetACP() != expected) {
            problem = "LC_ALL=" + name + " gives code page " + std::to_string(GetACP()) + ", not " +
                      std::to_string(expected);
        } else if (!std::ofstream(root_.path() / u8"ドラゴン é")) {
            problem = "no file can be named outside ASCII: the system lacks the locale " + name +
                      " (localedef makes it)";
        }
        if (!problem.empty()) {
            if (std::getenv("CI") != nullptr) {
                FAIL() << problem;
            }
            GTEST_SKIP() << problem;
        }
    }

    // What TempDir cannot remove: the folders past MAX_PATH, and all in
    // them, each after what it holds.
    void TearDown() override {
        const std::set<std::u8string> tree = Tree(images_);
        for (auto path = tree.rbegin(); path != tree.rend(); ++path) {
            const std::wstring full = LongForm(images_ / *path);
            RemoveDirectoryW(full.c_str()) || DeleteFileW(full.c_str());
        }
    }

    // The image under every name, and the image with its two disks the
    // other way round under each look-alike. The first name is plain ASCII.
    std::vector<Name> MakeImages() {
        std::vector<Name> names = {
            {u8"plain.d88", {}},
            {u8"ドラゴン.d88", {}},
            {u8"冒険 Disk1.d88", {}},
            // In Shift_JIS the second byte of ソ and of 表 is a backslash.
            {u8"ソ.d88", {}},
            {u8"ソ/表.d88", {}},
            {u8"Élan café.d88", u8"Elan cafe.d88"},
            {u8"ハングル 한국어.d88", {}},
            {u8"🐉 dragon.d88", {}},
            {u8"Ｄｒａｇｏｎ.d88", u8"Dragon.d88"},
            {u8"データ フォルダ Élan 한국어 🐉/冒険 Disk1.d88", {}},
            {LongName(u8"folder_" + std::u8string(60, u8'x'), u8"long-image.d88"), {}},
            {LongName(u8"データ_フォルダ_🐉_" + std::u8string(40, u8'y'), u8"ドラゴン.d88"), {}},
        };
        const testing::Bytes image = TwoDisks(false);
        const testing::Bytes swapped = TwoDisks(true);
        for (const Name& name : names) {
            fs::create_directories((images_ / name.name).parent_path());
            testing::WriteBytes(images_ / name.name, image);
            if (!name.lookAlike.empty()) {
                testing::WriteBytes(images_ / name.lookAlike, swapped);
            }
        }
        return names;
    }

    // Folders named `part` one in another until the full path of `file` in
    // them passes 300 UTF-16 units, well past MAX_PATH.
    std::u8string LongName(const std::u8string& part, const std::u8string& file) const {
        std::u8string name = u8"long";
        while ((images_ / name / file).wstring().size() <= 300) {
            name += u8"/" + part;
        }
        return name + u8"/" + file;
    }

    // vorbex.exe on the image by its name relative to a fresh folder.
    Extraction Extract(const std::u8string& name) const {
        const testing::TempDir folder(root_.path());
        Extraction extraction{testing::RunVorbex({"../images/" + Utf8(name)}, folder.path()), {}};
        extraction.files = testing::ListFiles(folder.path());
        return extraction;
    }

    testing::TempDir root_;
    fs::path images_ = root_.path() / "images";
};

TEST_F(WindowsNames, EveryNameOpensItsImageNotALookAlike) {
    const std::vector<Name> names = MakeImages();
    const Extraction plain = Extract(names[0].name);
    ASSERT_EQ(plain.run.exitCode, 0) << plain.run.err;
    ASSERT_EQ(plain.files.size(), 2u) << "one file from each disk";
    for (const Name& name : std::span(names).subspan(1)) {
        SCOPED_TRACE(Utf8(name.name));
        const Extraction got = Extract(name.name);
        EXPECT_EQ(got.run.exitCode, 0);
        EXPECT_EQ(got.run.err, "");
        EXPECT_EQ(got.run.out, plain.run.out);
        EXPECT_TRUE(got.files == plain.files)
            << "not the files of the same image under a plain name";
        if (!name.lookAlike.empty()) {
            const Extraction lookAlike = Extract(name.lookAlike);
            ASSERT_FALSE(lookAlike.files == plain.files) << "the look-alike gives the same files";
            EXPECT_FALSE(got.files == lookAlike.files) << "it opened the look-alike";
        }
    }
}

// vorbex-inspect.exe on every name at once: each image's report is the plain
// name's under its own name, not the look-alike's, which holds other files.
TEST_F(WindowsNames, InspectorReportsEveryNameAsItsImage) {
    const std::vector<Name> names = MakeImages();
    testing::RunOptions inspect;
    inspect.command = {VORBEX_INSPECT_EXE};
    const RunResult plain = testing::RunVorbex({Utf8(names[0].name)}, images_, inspect);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const std::string block = plain.out.substr(names[0].name.size());
    std::vector<std::string> args;
    std::string expected;
    for (const Name& name : names) {
        args.push_back(Utf8(name.name));
        expected += args.back() + block;
    }
    const std::string count = std::to_string(names.size());
    expected += count + " images, " + count + " with files, " + std::to_string(2 * names.size()) +
                " files, 0 failed\r\n";
    const RunResult run = testing::RunVorbex(args, images_, inspect);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, expected);
    // The system's reason for a name that opens nothing ends with its line.
    const RunResult missing = testing::RunVorbex({"missing.d88"}, images_, inspect);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.starts_with("vorbex-inspect: cannot open missing.d88: ") &&
                missing.err.find_first_of("\r\n") == missing.err.size() - 2)
        << missing.err;
}

// As Explorer starts it: every image at once by its full path. Each goes into
// a new folder next to it, and nothing is written anywhere else; the window
// waits for a key, one byte read from standard input when it is no console.
TEST_F(WindowsNames, DropTargetTakesEveryImageAtOnce) {
    const std::vector<Name> names = MakeImages();
    const Extraction plain = Extract(names[0].name);
    std::set<std::u8string> tree = Tree(images_);
    std::vector<std::string> args;
    std::string expected;
    for (const Name& name : names) {
        const fs::path image = (images_ / name.name).make_preferred();
        const fs::path folder = fs::path(image).replace_extension();
        args.push_back(Utf8(image.u8string()));
        expected +=
            (args.size() > 1 ? "\r\n" : "") + ("Image " + std::to_string(args.size())) + " of " +
            std::to_string(names.size()) + ": " + args.back() +
            "\r\nFolder: " + Utf8(folder.u8string()) +
            (fs::is_directory(folder) ? " (already there, used as it is)\r\n" : " (new)\r\n") +
            plain.run.out + "Done.\r\n";
        const std::u8string under = fs::path(name.name).replace_extension().generic_u8string();
        tree.insert(under);
        for (const auto& [file, bytes] : plain.files) {
            tree.insert(under + u8"/" + fs::path(file).u8string());
        }
    }
    const std::string count = std::to_string(names.size());
    expected += "\r\n" + count + " images: " + count +
                " succeeded, 0 failed.\r\n\r\nPress any key to close this window.\r\n";

    testing::RunOptions drop;
    drop.command = {VORBEX_DROP_EXE};
    drop.input = "KREST";
    const testing::TempDir started(root_.path());
    for (const bool withImages : {true, false}) {
        SCOPED_TRACE(withImages ? "every image" : "none");
        const RunResult run = testing::RunVorbex(withImages ? args : std::vector<std::string>{},
                                                 started.path(), drop);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.unread, "REST");
        EXPECT_TRUE(fs::is_empty(started.path()));
        if (withImages) {
            EXPECT_EQ(run.out, expected);
            EXPECT_EQ(Tree(images_), tree);
            for (const Name& name : names) {
                const fs::path folder = images_ / fs::path(name.name).replace_extension();
                const auto same = [&](const auto& file) {
                    const fs::path path = folder / file.first;
                    return fs::exists(path) && testing::ReadBytes(path) == file.second;
                };
                EXPECT_TRUE(std::all_of(plain.files.begin(), plain.files.end(), same))
                    << "not the image's files in " << Utf8(folder.u8string());
            }
        } else {
            EXPECT_NE(run.out.find("shell:sendto"), std::string::npos) << run.out;
        }
    }
}

// A message that names the image gives the name in UTF-8 when standard error
// is no console, whatever the code page: here a pipe that goes on past the
// 256 MiB that vorbex reads of a stream.
TEST_F(WindowsNames, MessageNamesAPipeInUtf8) {
    const std::u8string name =
        u8"\\\\.\\pipe\\ドラゴン 🐉 " + fs::path(std::to_wstring(GetCurrentProcessId())).u8string();
    const std::wstring wide = fs::path(name).wstring();
    const HANDLE pipe = CreateNamedPipeW(wide.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                         1 << 20, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    std::atomic<bool> opened = false;
    std::thread writer([&] {
        if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
            opened = true;
            const std::vector<char> zeros(1 << 20);
            DWORD written = 0;
            for (std::size_t left = (std::size_t{256} << 20) + 1; left > 0; left -= written) {
                const auto chunk = static_cast<DWORD>(std::min(left, zeros.size()));
                if (!WriteFile(pipe, zeros.data(), chunk, &written, nullptr)) {
                    break;
                }
            }
        }
        CloseHandle(pipe);
    });
    const testing::TempDir folder(root_.path());
    const RunResult run = testing::RunVorbex({Utf8(name)}, folder.path());
    if (!opened) {
        // The writer waits for a reader that never came: be that reader.
        CloseHandle(CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    writer.join();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vorbex: cannot read " + Utf8(name) +
                           ": a pipe or device is read only up to its first 256 MiB\r\n");
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// `xml` without its comments.
std::string Uncommented(std::string xml) {
    for (std::size_t at; (at = xml.find("<!--")) != std::string::npos;) {
        xml.erase(at, xml.find("-->", at) + 3 - at);
    }
    return xml;
}

// The start tags named `name` in `xml`.
std::vector<std::string> StartTags(const std::string& xml, const std::string& name) {
    std::vector<std::string> tags;
    for (std::size_t at = 0; (at = xml.find("<" + name, at)) != std::string::npos; ++at) {
        const char next = xml[at + 1 + name.size()];
        if (next == ' ' || next == '>' || next == '/') {
            tags.push_back(xml.substr(at, xml.find('>', at) + 1 - at));
        }
    }
    return tags;
}

// What Windows shows of vorbex.exe (the Details tab of its properties), and
// the manifest it runs with.
TEST(WindowsProgram, CarriesItsVersionAndManifest) {
    const std::wstring exe = fs::absolute(testing::VorbexCommand()[0]).wstring();
    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(exe.c_str(), &ignored));
    ASSERT_FALSE(info.empty()) << "no version resource";
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    const auto value = [&](const std::wstring& path) {
        void* found = nullptr;
        UINT length = 0;
        return VerQueryValueW(info.data(), path.c_str(), &found, &length) ? found : nullptr;
    };
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value(L"\\"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const auto quad = [](DWORD high, DWORD low) {
        return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." +
               std::to_string(low >> 16) + "." + std::to_string(low & 0xFFFF);
    };
    EXPECT_EQ(quad(fixed->dwFileVersionMS, fixed->dwFileVersionLS), VORBEX_VERSION ".0");
    EXPECT_EQ(quad(fixed->dwProductVersionMS, fixed->dwProductVersionLS), VORBEX_VERSION ".0");
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});
    // US English in UTF-16, the block the strings are in.
    const auto* translation = static_cast<const WORD*>(value(L"\\VarFileInfo\\Translation"));
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1200);
    const auto text = [&](const wchar_t* key) {
        const auto* found =
            static_cast<const wchar_t*>(value(std::wstring(L"\\StringFileInfo\\040904B0\\") + key));
        return found ? Utf8(fs::path(found).u8string()) : std::string();
    };
    EXPECT_EQ(text(L"FileVersion"), VORBEX_VERSION);
    EXPECT_EQ(text(L"ProductVersion"), VORBEX_VERSION);
    EXPECT_EQ(text(L"ProductName"), "vorbex");
    EXPECT_EQ(text(L"OriginalFilename"), "vorbex.exe");
    EXPECT_EQ(text(L"LegalCopyright"), "Copyright (c) 2026 The vorbex authors");
    EXPECT_NE(text(L"FileDescription"), "");

    const HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    // Type 24 is RT_MANIFEST; id 1 the program's own.
    const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    const HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const std::string manifest =
        loaded ? Uncommented(std::string(static_cast<const char*>(LockResource(loaded)),
                                         SizeofResource(module, resource)))
               : "";
    FreeLibrary(module);
    ASSERT_NE(manifest, "") << "no manifest";
    const auto has = [&](const std::string& name, const std::string& attribute) {
        const std::vector<std::string> tags = StartTags(manifest, name);
        return std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) {
            return tag.find(attribute) != std::string::npos;
        });
    };
    EXPECT_TRUE(has("assembly", "xmlns=\"urn:schemas-microsoft-com:asm.v1\"")) << manifest;
    // It runs with the rights of whoever starts it, and never asks for more.
    EXPECT_TRUE(has("trustInfo", "xmlns=\"urn:schemas-microsoft-com:asm.v3\""));
    EXPECT_TRUE(has("requestedExecutionLevel", "level=\"asInvoker\""));
    EXPECT_EQ(StartTags(manifest, "requestedExecutionLevel").size(), 1u);
    // Windows 10 and 11.
    EXPECT_TRUE(has("compatibility", "xmlns=\"urn:schemas-microsoft-com:compatibility.v1\""));
    EXPECT_TRUE(has("supportedOS", "Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\""));
    const std::string longPaths =
        "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
        "</longPathAware>";
    EXPECT_NE(manifest.find(longPaths), std::string::npos);
    // The arguments come as UTF-16: the ANSI code page stays the user's.
    EXPECT_TRUE(StartTags(manifest, "activeCodePage").empty());
}

}  // namespace
}  // namespace vorbex
