// SPDX-License-Identifier: MIT
// The read sequence of one sample: load the file into the input buffer, read the dye
// count, and run every decoder once in a fixed order (each sets the counts of its
// member). One variant per host byte order; both decode the file as big-endian.
#pragma once

#include <cstdint>

#include "record/fsa.h"

namespace capsift {

// 0 when the sequence ran to its end (whatever the decoders found), LOADED_DAMAGED
// (abif/input_buffer.h) when it ran to its end over a file cut short; otherwise the
// code of the load: 1 cannot open or read, 2 file too large, 3 no "ABIF" signature.
[[nodiscard]] int16_t read_information_from_ABI_file_BIG_ENDIAN(Fsa& fsa);
[[nodiscard]] int16_t read_information_from_ABI_file_LITTLE_ENDIAN(Fsa& fsa);

// The dye count, the STAT records and, where `file_name_wanted` says so after them, the
// StdF text: a look at the standard that a sample names before the whole sequence reads
// it. Where the file allows, only its directory and the data of those entries are loaded
// (abif/directory_load.h), else the whole file; the record then holds what reading the
// whole file gives, over a record reset as after a sample. Returns as the whole sequence
// does.
[[nodiscard]] int16_t read_standard_names_BIG_ENDIAN(Fsa& fsa,
                                                     bool (*file_name_wanted)(const Fsa&));
[[nodiscard]] int16_t read_standard_names_LITTLE_ENDIAN(Fsa& fsa,
                                                        bool (*file_name_wanted)(const Fsa&));

}  // namespace capsift
