// SPDX-License-Identifier: MIT
// Decoders of the two entries made of fixed-size records: the instrument's own peak
// table (one PEAK entry per dye, an array of 96-byte peak records) and the per-dye
// analysis statistics (one 230-byte STAT record per dye). Their field offsets are the
// layout tables beside the records they fill.
#pragma once

#include <bit>
#include <cstdint>

#include "record/abi_peaks.h"
#include "record/closed_containers.h"
#include "record/sample_types.h"

namespace capsift {

// PEAK 1-5 into the rows of dyes 0 to colorn-1 and their counts, and colorn as the
// table's dye count; a missing or refused dye keeps what the reset left (no peaks).
template <std::endian order>
void get_ABI_peaks(int32_t count, int32_t colorn, ABI_peaks_2D_global_structure& peaks);

// The label filter: digits, letters and the signs between them (0x30 to 0x7A) are
// kept, every other byte becomes zero.
inline char filter_label_byte(uint8_t byte) {
    auto value = static_cast<int8_t>(byte);
    return value > 0x2F && value < 0x7B ? static_cast<char>(value) : 0;
}

// STAT 1-5 into records 0 to colorn-1 of `stat`, whose size becomes colorn; a missing
// dye keeps its reset record.
template <std::endian order>
void get_ABI_stat(int32_t count, int32_t colorn, ClosedVector<StatData>& stat);

}  // namespace capsift
