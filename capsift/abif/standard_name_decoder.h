// SPDX-License-Identifier: MIT
// The decoder of StdF 1, the file name of the size standard that the instrument used,
// for the sizing of fragments. It writes nothing to the run log: a sample without the
// entry, or with one that is encoded or out of bounds, gets an empty name, and a run
// that does not size fragments reads exactly as before.
#pragma once

#include <bit>
#include <cstdint>

namespace capsift {

// The text of StdF 1 into `text`, a field of `width` bytes (terminator included);
// empty when the entry is missing or refused.
template <std::endian order>
void get_standard_file_name(int32_t count, int32_t width, char* text);

}  // namespace capsift
