// SPDX-License-Identifier: MIT
// The program entry on POSIX systems: arguments are byte strings already, and the streams
// translate nothing. A standard stream that was closed at start is opened on the null
// device first, so that no file of the run takes its number.
#include "system/file_services.h"
#include "system/program_entry.h"

int main(int argc, char** argv) {
    capsift::open_closed_standard_streams();
    return capsift::run_capsift(argc, argv);
}
