// SPDX-License-Identifier: MIT
// The program entry on POSIX systems: arguments are byte strings already, and the streams
// translate nothing.
#include "system/program_entry.h"

int main(int argc, char** argv) {
    return capsift::run_capsift(argc, argv);
}
