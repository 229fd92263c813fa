// SPDX-License-Identifier: MIT
// Reporting of paths that do not fit the file-name set. The joined path is built in
// a local buffer three name buffers long, which holds every directory, entry name
// and tail that the batch driver can meet, so the message names the path in full.
#include "batch/path_limits.h"

#include <cstdio>

#include "run/bounded_text.h"
#include "run/message_print.h"
#include "run/messages.h"
#include "run/parameters.h"

namespace capsift {

void report_path_too_long(const char* directory, const char* name, const char* tail) {
    char path[3 * TEXT_BUFFER_SIZE];
    if (join_texts(path, sizeof path, {directory, name, tail}) != 0) {
        // Longer than any buffer of the file-name set and any entry name together.
        print_message(stdout, limiterror::path_too_long, name);
        return;
    }
    print_message(stdout, limiterror::path_too_long, path);
}

}  // namespace capsift
