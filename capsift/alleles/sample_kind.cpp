// SPDX-License-Identifier: MIT
// Which samples calling takes for controls. The sample groups go by the tokens of the
// instrument's naming; real runs name their controls in words ("positive_control.fsa",
// "Positive Control.fsa", "Negative Control.fsa", "blank_3.fsa"), which this reads as well.
#include "alleles/sample_calls.h"
#include "run/bounded_text.h"

namespace capsift {

SampleKind sample_kind(std::string_view name, SampleGroup group) {
    if (group == SampleGroup::positive_control) {
        return SampleKind::positive_control;
    }
    if (group == SampleGroup::negative_control) {
        return SampleKind::negative_control;
    }
    if (holds_any_case(name, "positive")) {
        return SampleKind::positive_control;
    }
    if (holds_any_case(name, "negative") || holds_any_case(name, "blank")) {
        return SampleKind::negative_control;
    }
    return SampleKind::case_sample;
}

}  // namespace capsift
