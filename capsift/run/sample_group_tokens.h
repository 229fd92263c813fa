// SPDX-License-Identifier: MIT
// The words that put a sample file into its sample group. The grouping uses the
// entries "PPLUSLADDER", "COFILERLADDER", "(+)CNTL" and "(-)CNTL".
#pragma once

namespace capsift {

inline constexpr const char* file_name_tag_tokens[] = {
    "PPLUSLADDER", "COFILERLADDER", "LADDER", "PP", "COF", "(+)CNTL", "(-)CNTL", "fsa", "",
};

}  // namespace capsift
