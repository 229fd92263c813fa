// SPDX-License-Identifier: MIT
// Decoders of the sampled traces: the raw and the analysed data of every dye, and the
// four capillary run-condition channels (voltage, current, power, temperature).
#pragma once

#include <bit>
#include <cstdint>

#include "record/closed_containers.h"

namespace capsift {

// DATA 1-4 and 105 into the rows of dyes 0 to colorn-1, and colorn as `rowsize`.
// Stops at the first dye that is missing or refused and returns 1; `colsize` is set,
// from the last dye's element count, only when every dye was read.
template <std::endian order>
[[nodiscard]] int16_t get_raw_data(int32_t count, int32_t colorn, ClosedMatrix<int16_t>& raw);

// DATA 9-12 and 205, as the raw data.
template <std::endian order>
[[nodiscard]] int16_t get_analysed_data(int32_t count, int32_t colorn,
                                        ClosedMatrix<int16_t>& analysed);

// DATA 5-8 into rows 0 to 3, and 4 as `rowsize`; a missing or refused channel is
// skipped. `colsize` comes from the last channel that was read.
template <std::endian order>
void get_ABI_MachOpCond(int32_t count, ClosedMatrix<int16_t>& capillary);

}  // namespace capsift
