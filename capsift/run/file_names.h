// SPDX-License-Identifier: MIT
// The file-name set's defaults and the directory paths of the options, which end in "/".
#pragma once

#include "run/filenames_info.h"

namespace capsift {

void inic_FilenamesInfo(FilenamesInfo& names);
void standardize_path_in_FilenamesInfo(FilenamesInfo& names);

// Appends "/" when the path does not end in one. Returns 1, the path unchanged,
// when there is no room for it.
[[nodiscard]] int standardize_dir_path(char (&path)[TEXT_BUFFER_SIZE]);

}  // namespace capsift
