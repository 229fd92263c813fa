// SPDX-License-Identifier: MIT
// The platform's program entry (main, or wmain on Windows) hands capsift its arguments as
// UTF-8 texts, with the standard streams in binary mode so that every line ends with a
// line feed alone, and returns what run_capsift returns as the exit status.
#pragma once

namespace capsift {

int run_capsift(int argc, char** argv);

}  // namespace capsift
