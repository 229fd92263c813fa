// SPDX-License-Identifier: MIT
// The decoder of the texts that only an option or a run-wide table reads: StdF 1, the
// file name of the size standard that the instrument used, for the sizing of fragments,
// and SpNm 1, the sample's name as it was entered at the instrument, for the summary
// table and the run's report. It writes nothing to the run log: a sample without the
// entry, or with one that is encoded or out of bounds, gets an empty text, and the files
// of a sample read exactly as without it.
#pragma once

#include <bit>
#include <cstdint>

#include "abif/search_keys.h"

namespace capsift {

// The text of the entry of `key` into `text`, a field of `width` bytes (terminator
// included); empty when the entry is missing or refused.
template <std::endian order>
void get_quiet_text(int32_t count, const SearchKey& key, int32_t width, char* text);

}  // namespace capsift
