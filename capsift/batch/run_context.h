// SPDX-License-Identifier: MIT
// The run context `CollectedS`: the one sample record of the run, the trace counter
// that numbers the trace lines, and the sizing of fragments when "-size" asks for it.
#pragma once

#include <cstdint>

#include "record/fsa.h"
#include "sizing/sample_sizing.h"

namespace capsift {

// The sizing of a run: the standard that "-size" asks for, and the work space; made
// by prepare_sizing (batch/sizing_setup.h) only for a run that sizes fragments.
struct SizingRun {
    bool on;
    SizingRequest request;
    SizingWork work;
};

struct CollectedS {
    Fsa fsa;
    int32_t nfile;  // samples started with the trace file on; never lowered
    SizingRun sizing;
};

// The run context's family: made and emptied once at start, released at the end.
// Making it allocates the record's containers; it returns 1 when an allocation failed.
[[nodiscard]] inline int make_CollectedS(CollectedS& context) {
    context.nfile = 0;
    context.sizing = SizingRun{};
    return make_Fsa(context.fsa);
}

inline void inic_CollectedS(CollectedS& context) {
    inic_Fsa(context.fsa);
    context.nfile = 0;
}

inline void free_CollectedS(CollectedS& context) {
    free_Fsa(context.fsa);
    free_sizing_work(context.sizing.work);
    context.sizing.on = false;
}

}  // namespace capsift
