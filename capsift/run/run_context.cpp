// SPDX-License-Identifier: MIT
// The run context's family: made and emptied once at start, released at the end.
#include "run/run_context.h"

namespace capsift {

int make_CollectedS(CollectedS& context) {
    context.nfile = 0;
    return make_Fsa(context.fsa);
}

void inic_CollectedS(CollectedS& context) {
    inic_Fsa(context.fsa);
    context.nfile = 0;
}

void free_CollectedS(CollectedS& context) {
    free_Fsa(context.fsa);
}

}  // namespace capsift
