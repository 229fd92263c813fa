// SPDX-License-Identifier: MIT
// Tests of the sorted sample places of the look before a run: many keys, added in no
// order (so that the array and the pool grow and move several times), are each found
// with their own texts after sorting; a key that was not added, by identity or by name,
// is not; and a device is told where some place lies on it.
#include "batch/sample_places.h"

#include <gtest/gtest.h>

#include <string>

namespace capsift {
namespace {

constexpr int kPlaces = 3000;

FileIdentity identity_of(int k) {
    return {static_cast<uint64_t>(k % 3), static_cast<uint64_t>((k * 7919) % 101)};
}

std::string name_of(int k) {
    return "s" + std::to_string(k) + "_RawData.dat";
}

TEST(SamplePlaces, EveryKeyAddedIsFoundWithItsTextsAndNoOther) {
    SamplePlaces places;
    for (int k = kPlaces - 1; k >= 0; --k) {
        const std::string sample = "in/" + std::to_string(k) + ".fsa";
        ASSERT_TRUE(add_sample_place(places, identity_of(k), name_of(k), sample.c_str(),
                                     k % 2 == 0 ? "" : "out/TRNdirData1/"));
    }
    sort_sample_places(places);
    for (int k = 0; k < kPlaces; ++k) {
        SCOPED_TRACE(k);
        const SamplePlace* place = find_sample_place(places, identity_of(k), name_of(k).c_str());
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(sample_place_text(places, place->sample), "in/" + std::to_string(k) + ".fsa");
        EXPECT_STREQ(sample_place_text(places, place->where), k % 2 == 0 ? "" : "out/TRNdirData1/");
        // The same name in another directory, and another name in the same one.
        EXPECT_EQ(find_sample_place(places, {9, 9}, name_of(k).c_str()), nullptr);
        EXPECT_EQ(find_sample_place(places, identity_of(k), name_of(k + kPlaces).c_str()), nullptr);
    }
    EXPECT_TRUE(has_sample_place_on(places, 2));
    EXPECT_FALSE(has_sample_place_on(places, 3));
    free_sample_places(places);
    EXPECT_EQ(find_sample_place(places, identity_of(0), name_of(0).c_str()), nullptr);
    EXPECT_FALSE(has_sample_place_on(places, 0));
}

}  // namespace
}  // namespace capsift
