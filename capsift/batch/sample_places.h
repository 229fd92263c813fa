// SPDX-License-Identifier: MIT
// The samples of a run that a file written for a sample could be, gathered by the look
// before the run: those that lie where such a file would (a directory, and a name that
// ends as a written name does), and those that have other names too (hard links), which
// only their identity tells. Each is kept under a key (a directory's or a file's identity,
// and a name) in one array that is sorted once, with its texts in one pool, so that every
// name that the run writes is looked up, never compared with every sample: the look stays
// linear in the samples, and in a run whose samples are named as no written file is, the
// arrays stay empty. Made and released by the look; nothing of it lives into the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "system/file_services.h"

namespace capsift {

// A key and what a message tells of it: the sample's path, and where the file lies.
struct SamplePlace {
    FileIdentity identity;
    std::size_t name = 0;  // offsets into the pool
    std::size_t sample = 0;
    std::size_t where = 0;
};

struct SamplePlaces {
    SamplePlace* places = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    char* text = nullptr;
    std::size_t used = 0;
    std::size_t room = 0;
};

// Adds a place; false, with the array as it was, when the memory is not there.
[[nodiscard]] bool add_sample_place(SamplePlaces& places, const FileIdentity& identity,
                                    std::string_view name, const char* sample, const char* where);

// Sorts the places for `find_sample_place`, by identity and then by name as the file
// system tells names apart.
void sort_sample_places(SamplePlaces& places);

// The place of the key, or nullptr.
[[nodiscard]] const SamplePlace* find_sample_place(const SamplePlaces& places,
                                                   const FileIdentity& identity, const char* name);

// Whether a place's identity is of the device (or volume) `device`: a file of another
// cannot be a hard link of one there.
[[nodiscard]] bool has_sample_place_on(const SamplePlaces& places, uint64_t device);

// A text of the pool.
[[nodiscard]] const char* sample_place_text(const SamplePlaces& places, std::size_t at);

void free_sample_places(SamplePlaces& places);

}  // namespace capsift
