// SPDX-License-Identifier: MIT
// Decoders of the run metadata: the four run events (dates, times, texts), the
// machine specification, the scan-rate records and the off-scale regions of each dye.
#pragma once

#include <bit>
#include <cstdint>

#include "record/closed_containers.h"
#include "record/sample_types.h"

namespace capsift {

// RUND, RUNT and EVNT 1-4 into the four slots, then the tracking rules on a copy.
// A missing date or time gives its slot the values of the last one read before it.
template <std::endian order>
void get_ABI_Tracking(int32_t count, Tracking& tracking);

// The fifteen MachSpec entries, each into its own field.
template <std::endian order>
void get_ABI_MachSpec(int32_t count, MatchSpec& machspec);

// Rate 1: `size` is set to the number of whole 12-byte records in the entry's data.
template <std::endian order>
void get_ABI_ScanRate_data(int32_t count, ClosedVector<ScanRate>& scanrate);

// OffS 1-5 into the rows of dyes 0 to colorn-1, and colorn as `rowsize`; `colsize`
// is the number of whole 8-byte regions in the data of the last dye read.
template <std::endian order>
void get_ABI_OffScale_data(int32_t count, int32_t colorn, ClosedMatrix<OffsScale>& offscale);

}  // namespace capsift
