// SPDX-License-Identifier: MIT
// Which samples calling takes for controls. The sample groups go by the tokens of the
// instrument's naming; real runs name their controls in words ("positive_control.fsa",
// "Positive Control.fsa", "Negative Control.fsa", "blank_3.fsa"), which this reads as well.
#include "alleles/sample_calls.h"

namespace capsift {

namespace {

bool holds_word(std::string_view name, std::string_view word) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t at = 0; at + word.size() <= name.size(); ++at) {
        size_t k = 0;
        while (k < word.size() && lower(name[at + k]) == word[k]) {
            ++k;
        }
        if (k == word.size()) {
            return true;
        }
    }
    return false;
}

}  // namespace

SampleKind sample_kind(std::string_view name, SampleGroup group) {
    if (group == SampleGroup::positive_control) {
        return SampleKind::positive_control;
    }
    if (group == SampleGroup::negative_control) {
        return SampleKind::negative_control;
    }
    if (holds_word(name, "positive")) {
        return SampleKind::positive_control;
    }
    if (holds_word(name, "negative") || holds_word(name, "blank")) {
        return SampleKind::negative_control;
    }
    return SampleKind::case_sample;
}

}  // namespace capsift
