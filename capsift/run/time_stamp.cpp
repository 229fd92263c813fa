// SPDX-License-Identifier: MIT
// Time stamps of the run, in the fixed layout "Www Mmm dd hh:mm:ss yyyy\n".
#include "run/time_stamp.h"

#include <cstdio>
#include <ctime>

#include "run/message_print.h"

namespace capsift {

namespace {
constexpr const char* stamp_format = "%s";
}

void write_time_stamp() {
    std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1)) {
        return;
    }
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return;
    }
    char text[32];
    if (std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", &local) == 0) {
        return;
    }
    print_message(stdout, stamp_format, text);
    log_message(stamp_format, text);
}

}  // namespace capsift
