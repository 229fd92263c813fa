// SPDX-License-Identifier: MIT
// Writers of the four bulk-number files of a sample: raw trace, analysed trace,
// capillary run conditions and the instrument's peak table. Each opens, writes and
// closes its own file; a file that cannot be opened or written in full is reported in
// the run log, and the writer returns 1 for it (0 for a file written in full).
#pragma once

#include <cstdint>

#include "record/sample_types.h"

namespace capsift {

[[nodiscard]] int write_out_raw_data(const char* path, int16_t* const* rows, int32_t nscan,
                                     int32_t ndye);
[[nodiscard]] int write_out_analyzed_data(const char* path, int16_t* const* rows, int32_t nscan,
                                          int32_t ndye);
[[nodiscard]] int write_out_ABI_capillary_data(const char* path, int16_t* const* rows,
                                               int32_t npoint, int32_t nchannel);
[[nodiscard]] int write_out_ABI_peaks(const char* path, ABIPeakUnit* const* peaks,
                                      const int32_t* sizes, int32_t ndye);

}  // namespace capsift
