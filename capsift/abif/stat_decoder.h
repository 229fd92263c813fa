// SPDX-License-Identifier: MIT
// Decoder of the per-dye analysis statistics (STAT entries).
#pragma once

#include <bit>
#include <cstdint>

#include "record/closed_containers.h"
#include "record/sample_types.h"

namespace capsift {

// STAT 1-5 into records 0 to colorn-1 of `stat`, whose size becomes colorn; a missing
// dye keeps its reset record.
template <std::endian order>
void get_ABI_stat(int32_t count, int32_t colorn, ClosedVector<StatData>& stat);

}  // namespace capsift
