// SPDX-License-Identifier: MIT
// Decoders of the twelve per-dye entries: the SdIC and SdCs byte arrays, the SdSM,
// DyeN, DyeS, DyeZ and SMPL texts, and the AOFF, PK_#, SdOk, SdNm and CCDF numbers.
// Each reads dyes 0 to colorn-1 from the row of `dyedatapattern` it is given and
// sets the container's dye count (its rows or its size) to colorn; a missing or
// refused dye is reported and keeps what the reset left.
#pragma once

#include <bit>
#include <cstdint>

#include "abif/search_keys.h"
#include "record/closed_containers.h"

namespace capsift {

// SdIC 1-5: the data bytes after the first one; `colsize` is the data size of the
// last dye read.
template <std::endian order>
void get_ABI_Dye_sdic_data_byte_array(int32_t count, int32_t colorn, ClosedMatrix<uint8_t>& sdic);
// SdCs 1-5, as SdIC.
template <std::endian order>
void get_ABI_Dye_sdcs_data_byte_array(int32_t count, int32_t colorn, ClosedMatrix<uint8_t>& sdcs);

// Texts of the matrix's width, copied unchanged.
template <std::endian order>
void get_ABI_Dye_data_string(int32_t count, int32_t colorn, DyeKeyRow row,
                             ClosedMatrix<char>& texts);

// CCDF: the data field is the offset of two 16-bit values.
template <std::endian order>
void get_ABI_Dye_data_numbers_double_short(int32_t count, int32_t colorn, DyeKeyRow row,
                                           ClosedMatrix<int16_t>& pairs);
// AOFF: the data field as a 32-bit value.
template <std::endian order>
void get_ABI_Dye_data_numbers_long(int32_t count, int32_t colorn, DyeKeyRow row,
                                   ClosedVector<int32_t>& values);
// PK_#, SdOk, SdNm: the first two bytes of the data field as a 16-bit value.
template <std::endian order>
void get_ABI_Dye_data_numbers_short(int32_t count, int32_t colorn, DyeKeyRow row,
                                    ClosedVector<int16_t>& values);

}  // namespace capsift
