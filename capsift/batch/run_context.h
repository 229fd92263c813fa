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

// The run context's family: made and emptied once at start, released at the end.
// Making it allocates the record's containers; it returns 1 when an allocation failed.
[[nodiscard]] inline int make_CollectedS(CollectedS& context) {
    context.nfile = 0;
    return make_Fsa(context.fsa);
}

inline void inic_CollectedS(CollectedS& context) {
    inic_Fsa(context.fsa);
    context.nfile = 0;
}

inline void free_CollectedS(CollectedS& context) {
    free_Fsa(context.fsa);
}

}  // namespace capsift
