// SPDX-License-Identifier: MIT
// The fixed parts of the run's report ("-report"): the page's head, which the first
// sample's section follows, and its end, after the last sample's section.
#pragma once

#include "record/text_output.h"

namespace capsift {

void put_report_head(TextOutput& out);
void put_report_tail(TextOutput& out);

}  // namespace capsift
