// SPDX-License-Identifier: MIT
// Writers of the three labelled-value files of a sample: analysis statistics, the
// machine/tracking/off-scale/scan-rate data, and the dye data. Each opens, writes and
// closes its own file; a file that cannot be opened or written in full is reported in
// the run log, and the writer returns 1 for it (0 for a file written in full).
#pragma once

#include <cstdint>

#include "record/sample_types.h"

namespace capsift {

int write_out_ABI_stat(const char* path, const StatData* stats, int32_t n);

int write_out_ABI_MachSpec_Tracking_OffScale_ScanRate(const char* path, const MatchSpec& machspec,
                                                      const Tracking& tracking,
                                                      OffsScale* const* offscale_rows,
                                                      const ScanRate* scanrates, int32_t ndye,
                                                      int32_t nscanrate, int32_t noffscale);

int write_out_ABI_Dye_data(const char* path, const int32_t* aoff, int16_t* const* ccdf,
                           const int16_t* pk, const int16_t* sdok, const int16_t* sdnm,
                           char* const* sdsm, char* const* dyen, char* const* dyes,
                           char* const* dyez, char* const* smpl, uint8_t* const* sdic,
                           uint8_t* const* sdcs, int32_t nsdic, int32_t nsdcs, int32_t ndye);

}  // namespace capsift
