// SPDX-License-Identifier: MIT
// The name lists of a directory scan and the grouping of sample names by their name
// tokens. A list grows by doubling its slot array, so a directory of n names costs
// about log2(n) allocations the first time and none when a later directory of the
// same level is no larger.
#include "batch/sample_groups.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "run/bounded_text.h"
#include "run/message_print.h"
#include "run/messages.h"

namespace capsift {

namespace {

constexpr int32_t kFirstCapacity = 64;

// A subdirectory's name on a line of its own; through the message printing, so that a
// parallel run keeps it in the order of the run.
constexpr const char* name_line = "%s\n";
static_assert(message_format::fills<const char*>(name_line));

// Positions of the grouping words in the token table.
constexpr int kPplusLadderToken = 0;    // "PPLUSLADDER"
constexpr int kCofilerLadderToken = 1;  // "COFILERLADDER"
constexpr int kPositiveToken = 5;       // "(+)CNTL"
constexpr int kNegativeToken = 6;       // "(-)CNTL"

void make_NameList(NameList& list) {
    list.names = nullptr;
    list.count = 0;
    list.capacity = 0;
}

void free_NameList(NameList& list) {
    std::free(list.names);
    make_NameList(list);
}

// Doubles the slots; 1 (list unchanged) when the memory is not there.
int grow_NameList(NameList& list) {
    if (list.capacity > INT32_MAX / 2) {
        return 1;
    }
    int32_t capacity = list.capacity == 0 ? kFirstCapacity : 2 * list.capacity;
    void* grown = std::realloc(list.names, sizeof(NameSlot) * static_cast<std::size_t>(capacity));
    if (grown == nullptr) {
        return 1;
    }
    list.names = static_cast<NameSlot*>(grown);
    list.capacity = capacity;
    return 0;
}

int store_name(const char* name, NameList& list, const char* list_kind) {
    if (!fits(name, TEXT_BUFFER_SIZE)) {
        return 1;
    }
    if (list.count == list.capacity && grow_NameList(list) != 0) {
        print_message(stdout, mallocerror::insufficient_memory, list_kind);
        return 1;
    }
    // Cannot fail: the name was measured against the buffer above.
    static_cast<void>(join_texts(list.names[list.count], TEXT_BUFFER_SIZE, {name}));
    ++list.count;
    return 0;
}

bool contains(const char* name, const char* token) {
    return std::strstr(name, token) != nullptr;
}

}  // namespace

void make_ClosedFilenames(ClosedFilenames& groups) {
    make_NameList(groups.profilenames);
    make_NameList(groups.laddernames);
    make_NameList(groups.posnames);
    make_NameList(groups.negnames);
}

void make_ClosedDirnames(ClosedDirnames& list) {
    make_NameList(list.dirnames);
}

void inic_ClosedFilenames(ClosedFilenames& groups) {
    groups.profilenames.count = 0;
    groups.laddernames.count = 0;
    groups.posnames.count = 0;
    groups.negnames.count = 0;
}

void inic_ClosedDirnames(ClosedDirnames& list) {
    list.dirnames.count = 0;
}

void free_ClosedFilenames(ClosedFilenames& groups) {
    free_NameList(groups.profilenames);
    free_NameList(groups.laddernames);
    free_NameList(groups.posnames);
    free_NameList(groups.negnames);
}

void free_ClosedDirnames(ClosedDirnames& list) {
    free_NameList(list.dirnames);
}

int store_filename(const char* name, NameList& list) {
    return store_name(name, list, name_of(structtag::FILENAMES));
}

int store_dirname(const char* name, ClosedDirnames& list) {
    return store_name(name, list.dirnames, name_of(structtag::DIRNAMES));
}

int read_ladder_pos_neg_control_profile_data_from_file(const char* name, ClosedFilenames& groups,
                                                       const char* const* token_table) {
    if (contains(name, token_table[kPplusLadderToken]) ||
        contains(name, token_table[kCofilerLadderToken])) {
        return store_filename(name, groups.laddernames);
    }
    if (contains(name, token_table[kPositiveToken])) {
        return store_filename(name, groups.posnames);
    }
    if (contains(name, token_table[kNegativeToken])) {
        return store_filename(name, groups.negnames);
    }
    return store_filename(name, groups.profilenames);
}

void groups_in_processing_order(const ClosedFilenames& groups,
                                GroupInOrder (&in_order)[GROUP_COUNT]) {
    in_order[0] = {&groups.laddernames, SampleGroup::ladder};
    in_order[1] = {&groups.profilenames, SampleGroup::profile};
    in_order[2] = {&groups.posnames, SampleGroup::positive_control};
    in_order[3] = {&groups.negnames, SampleGroup::negative_control};
}

void write_out_ClosedDirnames(const ClosedDirnames& list) {
    for (int32_t i = 0; i < list.dirnames.count; ++i) {
        print_text(stdout, name_line, list.dirnames.names[i]);
    }
}

}  // namespace capsift
