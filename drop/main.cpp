// vorbex-drop: Explorer starts it with the paths of the images dropped on it,
// on a shortcut to it or sent to it. Each image goes through the vorbex.exe
// beside it, run in a new folder next to the image and named after it, never
// in whatever folder Explorer chose; the window stays open until a key.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "console_text.h"

namespace {

using vorbex::DisplayName;

constexpr std::string_view kUsage =
    "vorbex-drop extracts the files in D88 images with vorbex.exe: each image into\n"
    "a new folder next to it, named after the image without its extension.\n\n"
    "Drop one or more images on vorbex-drop.exe, or on a shortcut to it (on the\n"
    "desktop, say). To have it under \"Send to\" when you right-click an image, put\n"
    "a shortcut to vorbex-drop.exe in the folder that opens when you type\n"
    "shell:sendto in the Run box (Windows key + R).\n";

// As vorbex writes its own text: UTF-8 that a console shows as characters,
// and as it is, with CR LF line ends, anywhere else. Flushed at once, as
// vorbex writes to the same place next.
void Print(std::FILE* stream, std::string_view text) {
    vorbex::WriteText(stream, text);
    std::fflush(stream);
}

bool Fail(const std::string& why) {
    Print(stderr, "vorbex-drop: " + why + "\n");
    return false;
}

// The system's words, without the line end some of them come with.
std::string Reason(DWORD error) {
    std::string reason = vorbex::ReasonText({static_cast<int>(error), std::system_category()});
    return reason.substr(0, reason.find_last_not_of("\r\n ") + 1);
}

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A full path in the form the system takes at any length, and back.
std::wstring LongForm(const std::wstring& path) {
    if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) {
        return path;
    }
    return StartsWith(path, L"\\\\") ? L"\\\\?\\UNC\\" + path.substr(2) : L"\\\\?\\" + path;
}
std::wstring PlainForm(const std::wstring& path) {
    return StartsWith(path, L"\\\\?\\UNC\\") ? L"\\" + path.substr(7)
           : StartsWith(path, L"\\\\?\\")    ? path.substr(4)
                                             : path;
}

// Explorer passes full paths; anyone else may pass them relative to the
// current folder. Empty when the system cannot make one.
std::wstring FullPath(const wchar_t* path) {
    const DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(path, needed, full.data(), nullptr);
    full.resize(written < needed ? written : 0);
    return full;
}

// vorbex.exe beside this program, never one found on PATH.
std::wstring VorbexPath() {
    std::wstring self(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) ==
           self.size()) {
        self.resize(2 * self.size());
    }
    self.resize(length);
    return self.substr(0, self.find_last_of(L"\\/") + 1) + L"vorbex.exe";
}

// `argument` quoted so that CommandLineToArgvW and the C runtime give it back
// unchanged: backslashes are doubled only where a quote follows them.
std::wstring Quoted(std::wstring_view argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        quoted.append(c == L'"' ? backslashes + 1 : 0, L'\\') += c;
        backslashes = c == L'\\' ? backslashes + 1 : 0;
    }
    return quoted.append(backslashes, L'\\') + L'"';
}

// The image's full path without its extension, less the trailing dots and
// spaces that Windows drops from a name: a folder made with them could not be
// entered. Empty when nothing is left, or when the name has no extension and
// the folder would take the image's own name.
std::wstring FolderFor(const std::wstring& image) {
    const std::size_t name = image.find_last_of(L"\\/") + 1;
    std::size_t end = image.find_last_of(L'.');
    if (end == std::wstring::npos || end <= name) {
        return {};
    }
    while (end > name && (image[end - 1] == L'.' || image[end - 1] == L' ')) {
        --end;
    }
    return image.substr(0, end > name ? end : 0);
}

// A program is started only in a folder whose path and a backslash fit
// MAX_PATH: under wine a longer one crashes the start or puts the program
// in a folder of wine's choosing. A longer folder goes by its short (8.3)
// path, the same folder, where the volume keeps short names. Empty when
// neither fits.
std::wstring CurrentFolder(const std::wstring& folder) {
    if (folder.size() <= MAX_PATH - 2) {
        return folder;
    }
    std::wstring shortPath(folder.size() + 8, L'\0');
    const DWORD length = GetShortPathNameW(LongForm(folder).c_str(), shortPath.data(),
                                           static_cast<DWORD>(shortPath.size()));
    shortPath = PlainForm(shortPath.substr(0, length < shortPath.size() ? length : 0));
    return shortPath.size() <= MAX_PATH - 2 ? shortPath : std::wstring();
}

// Makes the image's folder (or takes the one there) and runs vorbex on the
// image in it, with this program's console and standard streams. True when
// vorbex ended with 0.
bool Extract(const std::wstring& vorbex, const wchar_t* argument, int number, int count) {
    const std::wstring image = FullPath(argument);
    Print(stdout, "Image " + std::to_string(number) + " of " + std::to_string(count) + ": " +
                      DisplayName(image.empty() ? argument : image) + "\n");
    const DWORD attributes =
        image.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(LongForm(image).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Fail("cannot find the image: " + Reason(GetLastError()));
    }
    const std::wstring folder = FolderFor(image);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || folder.empty()) {
        return Fail("no folder for this: it is a folder itself, or its name has no extension");
    }
    std::string made = "new";
    if (!CreateDirectoryW(LongForm(folder).c_str(), nullptr)) {
        const DWORD error = GetLastError();
        const DWORD existing = GetFileAttributesW(LongForm(folder).c_str());
        if (existing == INVALID_FILE_ATTRIBUTES || !(existing & FILE_ATTRIBUTE_DIRECTORY)) {
            return Fail("cannot make the folder " + DisplayName(folder) + ": " +
                        (error == ERROR_ALREADY_EXISTS ? "a file of that name is in the way"
                                                       : Reason(error)));
        }
        made = "already there, used as it is";
    }
    Print(stdout, "Folder: " + DisplayName(folder) + " (" + made + ")\n");

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (const HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    const std::wstring current = CurrentFolder(folder);
    if (current.empty()) {
        return Fail(
            "the folder's path is too long for Windows to start vorbex in, and it has no "
            "short name: move the image to a shorter path");
    }
    std::wstring commandLine = Quoted(vorbex) + L" " + Quoted(image);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(vorbex.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        current.c_str(), &startup, &process)) {
        const DWORD error = GetLastError();
        return Fail("cannot run " + DisplayName(vorbex) + " in that folder: " + Reason(error));
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (exitCode != 0) {
        return Fail("vorbex ended with exit code " + std::to_string(exitCode));
    }
    Print(stdout, "Done.\n");
    return true;
}

// Keeps the window open until a key other than Shift, Ctrl or Alt is
// pressed; keys pressed while vorbex ran do not count. When standard input
// is not a console (a pipe or a file from a script) one byte is read from it
// instead, and at its end, or with no standard input, nothing is waited for.
void WaitForKey() {
    Print(stdout, "\nPress any key to close this window.\n");
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    DWORD read = 0;
    if (!GetConsoleMode(input, &mode)) {
        char byte = 0;
        ReadFile(input, &byte, 1, &read, nullptr);
        return;
    }
    FlushConsoleInputBuffer(input);
    INPUT_RECORD record{};
    while (ReadConsoleInputW(input, &record, 1, &read) && read == 1) {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (record.EventType == KEY_EVENT && key.bKeyDown && key.wVirtualKeyCode != VK_SHIFT &&
            key.wVirtualKeyCode != VK_CONTROL && key.wVirtualKeyCode != VK_MENU) {
            return;
        }
    }
}

}  // namespace

// 0 when every image dropped went through vorbex with success (or none was
// dropped, and the usage was shown), 1 otherwise.
int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        Print(stdout, kUsage);
        WaitForKey();
        return 0;
    }
    const std::wstring vorbex = VorbexPath();
    const int count = argc - 1;
    int succeeded = 0;
    for (int i = 1; i < argc; ++i) {
        Print(stdout, i > 1 ? "\n" : "");
        succeeded += Extract(vorbex, argv[i], i, count) ? 1 : 0;
    }
    Print(stdout, "\n");
    Print(stdout, std::to_string(count) + (count == 1 ? " image: " : " images: ") +
                      std::to_string(succeeded) + " succeeded, " +
                      std::to_string(count - succeeded) + " failed.\n");
    WaitForKey();
    return succeeded == count ? 0 : 1;
}
