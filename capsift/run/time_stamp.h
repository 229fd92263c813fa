// SPDX-License-Identifier: MIT
// The start and end stamps of a run.
#pragma once

namespace capsift {

// Writes the local time in the 24-character ctime layout and a line end, first to
// standard output, then to the run log. Writes nothing when the time is unavailable.
void write_time_stamp();

}  // namespace capsift
