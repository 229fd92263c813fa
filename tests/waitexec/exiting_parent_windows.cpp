// SPDX-License-Identifier: MIT
// A parent for the Windows checks of waitexec (.ci/windows): starts the command given after its
// first two arguments, waits the given milliseconds, appends "parent ended" to the marker file
// and ends without waiting for the command. A program that waitexec ran before this parent
// ended therefore writes its line into the marker before "parent ended".
//
//   exiting_parent MARKER DELAY_MS PROGRAM [ARGUMENT...]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

// Every argument quoted; the checks pass none that holds a double quote itself.
bool build_command_line(int argc, wchar_t** argv, std::wstring& command) {
    for (int i = 3; i < argc; ++i) {
        if (std::wcschr(argv[i], L'"') != nullptr) {
            return false;
        }
        command += i > 3 ? L" \"" : L"\"";
        command += argv[i];
        command += L'"';
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring command;
    if (argc < 4 || !build_command_line(argc, argv, command)) {
        std::fputs("usage: exiting_parent MARKER DELAY_MS PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &started)) {
        std::fprintf(stderr, "exiting_parent: cannot start the command (error %lu)\n",
                     GetLastError());
        return 2;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    std::FILE* marker = _wfopen(argv[1], L"ab");
    if (marker == nullptr) {
        return 2;
    }
    std::fputs("parent ended\n", marker);
    return std::fclose(marker) == 0 ? 0 : 2;
}
