// SPDX-License-Identifier: MIT
// Fills the `Messages` record of the sample record with its nine table references.
#include "run/messages.h"

namespace capsift {

void inic_Messages(Messages& messages) {
    messages = Messages{tags,        tagconstants,   tagerrormsg,  ioerrormsg, mallocstructtag,
                        peaktypetag, mallocerrormsg, inicerrormsg, proginfomsg};
}

}  // namespace capsift
