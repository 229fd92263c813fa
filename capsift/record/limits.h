// SPDX-License-Identifier: MIT
// Capacities of the sample record. Their names stand in the `tagconstants` table of
// the message catalogue; a decoder refuses a value that is its limit or more.
#pragma once

#include <cstdint>

namespace capsift {

inline constexpr int32_t MAX_COLOR_NUMBER = 5;             // dyes per sample
inline constexpr int32_t MAX_DATA_LENGTH = 30000;          // scans per dye, raw and analysed
inline constexpr int32_t CAPILLARY_DATA_LENGTH = 1000;     // points per run-condition channel
inline constexpr int32_t PEAK_DATA_LENGTH = 3000;          // peaks per dye
inline constexpr int32_t SDIC_DATA_LENGTH = 500;           // SdIC bytes per dye
inline constexpr int32_t SDCS_DATA_LENGTH = 500;           // SdCs bytes per dye
inline constexpr int32_t OFFS_DATA_LENGTH = 2000;          // off-scale regions per dye
inline constexpr int32_t MAX_SCAN_RATE_DATA_LENGTH = 20;   // scan-rate records
inline constexpr int32_t MAX_INPUT_BYTE_NUMBER = 2097152;  // bytes of the input buffer

inline constexpr int32_t CAPILLARY_CHANNELS = 4;    // DATA 5 to 8
inline constexpr int32_t CCDF_VALUES = 2;           // values per dye
inline constexpr int32_t SDSM_TEXT_SIZE = 5;        // bytes per SdSM text
inline constexpr int32_t DYE_TEXT_SIZE = 65;        // bytes per DyeN, DyeS, DyeZ, SMPL text
inline constexpr int32_t EVENT_TEXT_SIZE = 66;      // bytes per event text and peak label
inline constexpr int32_t RECORDED_NAME_SIZE = 256;  // bytes of the sample's name (SpNm)

}  // namespace capsift
