#pragma once
// Runs a command-line program for a test with CreateProcess and captures its
// exit code and its standard output and error (through files).

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_result.hpp"
#include "temp_dir.hpp"

namespace testsupport {

// One argument as the C runtime's command-line parser reads it back.
inline std::wstring windowsQuote(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring q = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        q += c;
    }
    q.append(2 * backslashes, L'\\');
    return q + L"\"";
}

inline std::string withLineFeeds(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    }
    return out;
}

// A handle another program inherits: a file made for its output, or the
// null device for its input.
inline HANDLE inheritedFile(const std::filesystem::path& path, bool forWriting) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW(path.wstring().c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, forWriting ? CREATE_ALWAYS : OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts `program` with `args`, standard input from the null device, its
// standard output and error into the files "out" and "err" of `folder`;
// false when it cannot be started.
inline bool startProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& folder, DWORD creationFlags, PROCESS_INFORMATION& process) {
    std::wstring line = windowsQuote(std::filesystem::path(program).wstring());
    for (const auto& a : args) line += L" " + windowsQuote(std::filesystem::path(a).wstring());
    const HANDLE in = inheritedFile(L"NUL", false);
    const HANDLE out = inheritedFile(folder / "out", true);
    const HANDLE err = inheritedFile(folder / "err", true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    const bool started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, creationFlags, nullptr,
                                          nullptr, &startup, &process);
    for (HANDLE h : {in, out, err}) ::CloseHandle(h);
    return started;
}

// Runs `program` with `args`, standard input from the null device; stopped
// after kCommandSeconds (exit code kTimedOut). The program's text output
// ends its lines with CR LF, as Windows text does; they are given back as
// line feeds alone.
inline CommandResult runCommand(const std::string& program, const std::vector<std::string>& args) {
    TempDir dir;
    PROCESS_INFORMATION process{};
    CommandResult r;
    if (!startProgram(program, args, dir.path(), 0, process)) {
        r.err = "cannot start " + program + " (Windows error " + std::to_string(::GetLastError()) + ")";
        return r;
    }
    if (::WaitForSingleObject(process.hProcess, kCommandSeconds * 1000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, kTimedOut);
        ::WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD code = 0;
    if (::GetExitCodeProcess(process.hProcess, &code)) r.exitCode = static_cast<int>(code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    r.out = withLineFeeds(slurp(dir / "out"));
    r.err = withLineFeeds(slurp(dir / "err"));
    return r;
}

}  // namespace testsupport
