// SPDX-License-Identifier: MIT
// The run context `CollectedS`: the one sample record of the run and the trace
// counter that numbers the trace lines.
#pragma once

#include <cstdint>

#include "record/fsa.h"

namespace capsift {

struct CollectedS {
    Fsa fsa;
    int32_t nfile;  // samples started with the trace file on; never lowered
};

// Allocates the record's containers; returns 1 when an allocation failed.
int make_CollectedS(CollectedS& context);
void inic_CollectedS(CollectedS& context);
void free_CollectedS(CollectedS& context);

}  // namespace capsift
