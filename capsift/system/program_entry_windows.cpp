// SPDX-License-Identifier: MIT
// The program entry on Windows: the arguments arrive as UTF-16 (wmain) and are converted to
// UTF-8 once, so that a name outside the ANSI code page reaches the file services intact;
// standard output and standard error are switched to binary mode, so that a message's "\n"
// is written as a line feed alone, as on every other platform. A standard stream that has
// no handle at start is opened on the null device first.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "system/file_services.h"
#include "system/program_entry.h"

namespace {

// A Windows command line holds at most 32767 UTF-16 units; each becomes at most three UTF-8
// bytes (a surrogate pair four, for two units), and every argument takes a zero byte.
constexpr int kCommandLineUnits = 32768;
constexpr int kUtf8Capacity = 4 * kCommandLineUnits;

char utf8_texts[kUtf8Capacity];
char* utf8_arguments[kCommandLineUnits + 1];

// Converts every argument into utf8_texts; false when they do not fit.
bool convert_arguments(int argc, wchar_t** argv) {
    int used = 0;
    for (int i = 0; i < argc; ++i) {
        // A room of 0 would make the call only measure the text, so it is never passed.
        if (i >= kCommandLineUnits || used >= kUtf8Capacity) {
            return false;
        }
        int bytes = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, utf8_texts + used,
                                        kUtf8Capacity - used, nullptr, nullptr);
        if (bytes <= 0) {
            return false;
        }
        utf8_arguments[i] = utf8_texts + used;
        used += bytes;
    }
    utf8_arguments[argc] = nullptr;
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    capsift::open_closed_standard_streams();
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (argc < 0 || !convert_arguments(argc, argv)) {
        return 1;
    }
    return capsift::run_capsift(argc, utf8_arguments);
}
