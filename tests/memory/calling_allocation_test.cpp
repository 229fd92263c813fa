// SPDX-License-Identifier: MIT
// Allele calling allocates nothing: with the panel read and the record's computed peaks
// made, the heap is counted around the assignment of a ladder, the making of the bins and
// the calling of samples, and no call is made to the allocator, not even for the first.
#include <gtest/gtest.h>

#include <memory>

#include "alleles/allele_calling.h"
#include "alleles/synthetic_peaks.h"
#include "counting_allocator.h"

namespace memory_test {
namespace {

using namespace capsift;

TEST(CallingAllocationCount, LadderBinsAndCallingAllocateNothing) {
    if (!kCountingAllocator) {
        GTEST_SKIP() << "the allocator is the sanitizer's";
    }
    auto panel = alleles_test::synthetic_panel();
    alleles_test::PeaksPtr ladder_peaks =
        alleles_test::sample_of(alleles_test::ladder_peaks(*panel, alleles_test::SHIFT));
    alleles_test::PeaksPtr sample = alleles_test::sample_of(
        {{0, 158 + alleles_test::SHIFT, 1000}, {0, 154 + alleles_test::SHIFT, 90}});
    auto ladder = std::make_unique<LadderAssignment>();
    auto bins = std::make_unique<Bins>();
    auto calls = std::make_unique<SampleCalls>();
    const LadderAssignment* ladders[] = {ladder.get()};

    HeapCounts before = heap_counts();
    assign_ladder(*panel, *ladder_peaks, *ladder);
    ladder_calls(*panel, *ladder, *calls);
    make_bins(*panel, ladders, 1, *bins);
    for (int i = 0; i < 3; ++i) {
        call_sample(*panel, *bins, CallSettings{0}, *sample, SampleKind::case_sample, *calls);
    }
    HeapCounts used = heap_counts() - before;
    EXPECT_EQ(used.program_calls, 0);
    EXPECT_EQ(used.library_calls, 0);
    EXPECT_EQ(calls->loci[1].allele_count, 1);
}

}  // namespace
}  // namespace memory_test
