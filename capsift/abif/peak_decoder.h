// SPDX-License-Identifier: MIT
// Decoder of the instrument's own peak table: one PEAK entry per dye, an array of
// 96-byte peak records.
#pragma once

#include <bit>
#include <cstdint>

#include "record/abi_peaks.h"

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

}  // namespace capsift
