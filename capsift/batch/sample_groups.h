// SPDX-License-Identifier: MIT
// The name lists of one directory: the four sample groups (`ClosedFilenames`) and the
// subdirectory list (`ClosedDirnames`). Each name is the bare directory entry name in
// its own 255-byte slot, in the order in which it was added. A list keeps its slots
// when it is emptied, so a walk that reuses one set of lists per directory level
// allocates only when a directory holds more names than any before it at that level,
// and never per sample.
#pragma once

#include <cstdint>

#include "alleles/sample_calls.h"
#include "run/parameters.h"

namespace capsift {

using NameSlot = char[TEXT_BUFFER_SIZE];

struct NameList {
    NameSlot* names;   // `capacity` slots, the first `count` in use
    int32_t count;     // names added since the list was made or emptied
    int32_t capacity;  // slots allocated
};

struct ClosedFilenames {
    NameList profilenames;  // profiles
    NameList laddernames;   // ladders
    NameList posnames;      // positive controls
    NameList negnames;      // negative controls
};

struct ClosedDirnames {
    NameList dirnames;  // bare subdirectory names
};

// A group and what calling knows of its samples, in the order in which the groups are
// processed: ladders, profiles, positive controls, negative controls.
struct GroupInOrder {
    const NameList* names;
    SampleGroup group;
};
inline constexpr int32_t GROUP_COUNT = 4;
void groups_in_processing_order(const ClosedFilenames& groups,
                                GroupInOrder (&in_order)[GROUP_COUNT]);

// Empty lists without storage; nothing is allocated until a name is added.
void make_ClosedFilenames(ClosedFilenames& groups);
void make_ClosedDirnames(ClosedDirnames& list);
// Empty the lists for the next directory; their slots stay allocated.
void inic_ClosedFilenames(ClosedFilenames& groups);
void inic_ClosedDirnames(ClosedDirnames& list);
void free_ClosedFilenames(ClosedFilenames& groups);
void free_ClosedDirnames(ClosedDirnames& list);

// Each adds a name to a list and raises its count. Returns 0, or 1 when no slot
// could be allocated ("Insufficient memory for malloc FILENAMES!", or "DIRNAMES" for
// a subdirectory list, on standard output) or when the name does not fit a slot;
// the list is then unchanged.
[[nodiscard]] int store_filename(const char* name, NameList& list);
[[nodiscard]] int store_dirname(const char* name, ClosedDirnames& list);

// Adds the name to the one sample group that its name tokens give: "PPLUSLADDER" or
// "COFILERLADDER" make a ladder, else "(+)CNTL" a positive and "(-)CNTL" a negative
// control, else it is a profile. Returns as the store operations do.
[[nodiscard]] int read_ladder_pos_neg_control_profile_data_from_file(
    const char* name, ClosedFilenames& groups, const char* const* token_table);

// Prints each subdirectory name on its own line to standard output, in list order.
void write_out_ClosedDirnames(const ClosedDirnames& list);

}  // namespace capsift
