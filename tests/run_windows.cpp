// Starting the tool on Windows: CreateProcessW, with standard input on NUL
// (or a pipe holding RunOptions::input) and standard output and error in
// files, as test_support.cpp does on POSIX.
#include <windows.h>

#include <cstdio>
#include <stdexcept>

#include "test_support.h"

namespace vorbex::testing {

namespace fs = std::filesystem;

namespace {

std::wstring Wide(const std::string& utf8) {
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), size);
    wide.resize(static_cast<std::size_t>(count));
    return wide;
}

// One word quoted so that the C runtime gives it back as it was: a run of
// backslashes is doubled only before a quote, which gets one of its own.
std::wstring Quoted(const std::wstring& word) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L'"';
}

HANDLE OpenForChild(const wchar_t* path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE handle =
        CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open a standard stream for the tool");
    }
    return handle;
}

}  // namespace

StartedRun::StartedRun(const std::vector<std::string>& args, const fs::path& cwd,
                       const RunOptions& options)
    : outPath_(options.stdoutPath ? fs::path(*options.stdoutPath) : capture_.path() / "stdout"),
      errPath_(capture_.path() / "stderr"),
      captureOut_(!options.stdoutPath) {
    if (options.beforeExec || !options.wrapper.empty()) {
        throw std::logic_error("a wrapper or work before the start needs POSIX");
    }
    const std::vector<std::string> tool =
        options.command.empty() ? VorbexCommand() : options.command;
    // The program's path made whole, with the drive CreateProcessW needs.
    std::wstring line = Quoted(fs::absolute(fs::path(Wide(tool[0]))).make_preferred().wstring());
    for (std::size_t i = 1; i < tool.size(); ++i) {
        line += L" " + Quoted(Wide(tool[i]));
    }
    for (const std::string& arg : args) {
        line += L" " + Quoted(Wide(arg));
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    if (options.input) {
        // A pipe that holds the text and ends there: the test keeps the read
        // end to take back what the program did not read.
        HANDLE writeEnd = nullptr;
        DWORD written = 0;
        if (!CreatePipe(&startup.hStdInput, &writeEnd, nullptr, 0) ||
            !SetHandleInformation(startup.hStdInput, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) ||
            !WriteFile(writeEnd, options.input->data(), static_cast<DWORD>(options.input->size()),
                       &written, nullptr) ||
            !CloseHandle(writeEnd)) {
            throw std::runtime_error("cannot give the tool its standard input");
        }
        input_ = startup.hStdInput;
    } else {
        startup.hStdInput = OpenForChild(L"NUL", GENERIC_READ, OPEN_EXISTING);
    }
    startup.hStdOutput = OpenForChild(outPath_.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = OpenForChild(errPath_.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    // Under wine a start fails now and then with ERROR_INTERNAL_ERROR, wine's
    // answer when the new process ends before it reports itself started, and
    // the same start then succeeds: only that failure is tried again.
    PROCESS_INFORMATION started{};
    BOOL ok = FALSE;
    DWORD error = ERROR_INTERNAL_ERROR;
    for (int attempt = 0; !ok && error == ERROR_INTERNAL_ERROR && attempt < 3; ++attempt) {
        ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, cwd.c_str(),
                            &startup, &started);
        error = ok ? 0 : GetLastError();
        if (error == ERROR_INTERNAL_ERROR) {
            std::fprintf(stderr, "note: %s did not start (error 1359)\n", tool[0].c_str());
        }
    }
    if (input_ == nullptr) {
        CloseHandle(startup.hStdInput);
    }
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!ok) {
        throw std::runtime_error("cannot start " + tool[0] + ": error " + std::to_string(error));
    }
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    pid_ = static_cast<int>(started.dwProcessId);
}

StartedRun::~StartedRun() {
    if (process_ != nullptr) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
        CloseHandle(process_);
    }
    if (input_ != nullptr) {
        CloseHandle(input_);
    }
}

RunResult StartedRun::Wait() {
    DWORD code = 0;
    if (WaitForSingleObject(process_, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process_, &code)) {
        throw std::runtime_error("cannot wait for the tool");
    }
    CloseHandle(process_);
    process_ = nullptr;
    pid_ = -1;
    RunResult result;
    result.exitCode = static_cast<int>(code);
    if (captureOut_) {
        result.out = ReadText(outPath_);
    }
    result.err = ReadText(errPath_);
    if (input_ != nullptr) {
        // The write end is closed, so the read fails once the pipe is empty.
        char rest[256];
        DWORD count = 0;
        while (ReadFile(input_, rest, sizeof rest, &count, nullptr) && count > 0) {
            result.unread.append(rest, count);
        }
        CloseHandle(input_);
        input_ = nullptr;
    }
    return result;
}

}  // namespace vorbex::testing
