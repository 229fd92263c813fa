// SPDX-License-Identifier: MIT
// The program entry's two sides: the platform's own entry (main, or wmain on Windows, in
// system/program_entry_*.cpp) calls capsift's entry, `run_capsift` in run/main.cpp. It
// hands it the arguments as UTF-8 texts, with the standard streams in binary mode so that
// every line ends with a line feed alone, and returns what it returns as the exit status.
#pragma once

namespace capsift {

[[nodiscard]] int run_capsift(int argc, char** argv);

}  // namespace capsift
