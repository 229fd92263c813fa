// SPDX-License-Identifier: MIT
// The sorted places of the look before a run. The array and the pool grow by doubling
// with realloc, so that a run whose look finds no memory is refused with a message
// instead of ending in the allocator; offsets, not pointers, name the texts, since the
// pool moves as it grows.
#include "batch/sample_places.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace capsift {

namespace {

constexpr int32_t kFirstPlaces = 16;
constexpr std::size_t kFirstRoom = 4096;

// Ensures one free slot, doubling from 16 to 32, 64 and so on. When realloc fails, the old array
// and its capacity stay valid, so the caller can still release them.
bool grow_places(SamplePlaces& places) {
    if (places.count < places.capacity) {
        return true;
    }
    // Doubling a capacity above 1073741823 would overflow int32_t.
    if (places.capacity > INT32_MAX / 2) {
        return false;
    }
    const int32_t capacity = places.capacity == 0 ? kFirstPlaces : 2 * places.capacity;
    void* grown =
        std::realloc(places.places, sizeof(SamplePlace) * static_cast<std::size_t>(capacity));
    if (grown == nullptr) {
        return false;
    }
    places.places = static_cast<SamplePlace*>(grown);
    places.capacity = capacity;
    return true;
}

// Ensures `more` free bytes after `used`. A new pool asked for 5000 bytes goes from 4096 to 8192
// in the loop, with a single realloc afterwards.
bool grow_pool(SamplePlaces& places, std::size_t more) {
    std::size_t room = places.room == 0 ? kFirstRoom : places.room;
    // `used` never exceeds `room`, so the subtraction cannot wrap, whereas `used + more` could.
    while (room - places.used < more) {
        if (room > SIZE_MAX / 2) {
            return false;
        }
        room *= 2;
    }
    // An unallocated pool has room 0 and so never returns here; it goes on to its first
    // allocation.
    if (room == places.room) {
        return true;
    }
    void* grown = std::realloc(places.text, room);
    if (grown == nullptr) {
        return false;
    }
    places.text = static_cast<char*>(grown);
    places.room = room;
    return true;
}

// Appends a text with its terminator; the pool has room for it.
std::size_t put_text(SamplePlaces& places, std::string_view text) {
    const std::size_t at = places.used;
    std::memcpy(places.text + at, text.data(), text.size());
    places.text[at + text.size()] = '\0';
    places.used += text.size() + 1;
    return at;
}

// Orders by device, then file number, then name. The sort and the key search both use this one
// order; if they differed, the binary search would miss places.
bool key_before(const SamplePlaces& places, const SamplePlace& place, const FileIdentity& identity,
                const char* name) {
    if (place.identity.device != identity.device) {
        return place.identity.device < identity.device;
    }
    if (place.identity.number != identity.number) {
        return place.identity.number < identity.number;
    }
    return compare_entry_names(places.text + place.name, name) < 0;
}

}  // namespace

bool add_sample_place(SamplePlaces& places, const FileIdentity& identity, std::string_view name,
                      const char* sample, const char* where) {
    const std::size_t sample_length = std::strlen(sample);
    const std::size_t where_length = std::strlen(where);
    // Both growths come before the first write, so a failure leaves count and contents unchanged,
    // at most with spare slots. The 3 is for the terminators: texts of 5, 8 and 3 characters take
    // 19 bytes. The texts passed in must not lie in this pool, which may move here.
    if (!grow_places(places) ||
        !grow_pool(places, name.size() + sample_length + where_length + 3)) {
        return false;
    }
    SamplePlace& place = places.places[places.count++];
    place.identity = identity;
    place.name = put_text(places, name);
    place.sample = put_text(places, {sample, sample_length});
    place.where = put_text(places, {where, where_length});
    return true;
}

// Moves only the records; their offsets stay right because the pool is untouched. A place added
// later needs a new sort before any lookup.
void sort_sample_places(SamplePlaces& places) {
    std::sort(places.places, places.places + places.count,
              [&places](const SamplePlace& a, const SamplePlace& b) {
                  return key_before(places, a, b.identity, places.text + b.name);
              });
}

const SamplePlace* find_sample_place(const SamplePlaces& places, const FileIdentity& identity,
                                     const char* name) {
    const SamplePlace* begin = places.places;
    const SamplePlace* end = begin + places.count;
    // Finds the first place not before the key, which is the match or where it would stand. Among
    // equal keys, which one comes first is unspecified, as std::sort is not stable.
    const SamplePlace* found = std::partition_point(begin, end, [&](const SamplePlace& place) {
        return key_before(places, place, identity, name);
    });
    return found != end && found->identity == identity &&
                   compare_entry_names(places.text + found->name, name) == 0
               ? found
               : nullptr;
}

// Device is the leading sort key, so the sorted array is also partitioned by device alone.
bool has_sample_place_on(const SamplePlaces& places, uint64_t device) {
    const SamplePlace* begin = places.places;
    const SamplePlace* end = begin + places.count;
    const SamplePlace* found = std::partition_point(
        begin, end, [device](const SamplePlace& place) { return place.identity.device < device; });
    return found != end && found->identity.device == device;
}

// The pointer holds only until an add moves the pool or the places are freed.
const char* sample_place_text(const SamplePlaces& places, std::size_t at) {
    return places.text + at;
}

void free_sample_places(SamplePlaces& places) {
    std::free(places.places);
    std::free(places.text);
    // Back to the empty state, so a second free does nothing and the set can be filled again.
    places = SamplePlaces{};
}

}  // namespace capsift
