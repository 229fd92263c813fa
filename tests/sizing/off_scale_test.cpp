// SPDX-License-Identifier: MIT
// The off-scale mark of computed peaks: where the sized trace begins among the raw
// scans, and which peaks the regions of the OffS entries meet.
#include "sizing/off_scale.h"

#include <gtest/gtest.h>

#include <vector>

#include "abif/reader_fixture.h"

namespace {

using namespace capsift;

struct StartCase {
    const char* name;
    int32_t raw;       // raw scans
    int32_t analysed;  // analysed values, 0 for none
    bool stat;         // a STAT record with analStartPt 500, analStopPt 8499
    std::vector<int32_t> starts;
};

TEST(OffScale, TheSizedTraceBeginsWhereTheFileSays) {
    const StartCase cases[] = {
        {"raw trace", 9000, 0, true, {0}},
        {"analysed, full range", 9000, 9000, true, {0}},
        {"analysed from analStartPt to analStopPt", 9000, 8000, true, {500}},
        {"analysed, lengths that fit neither", 9000, 7000, true, {0, 500, 2000}},
        {"analysed, no STAT record", 9000, 7000, false, {0, 2000}},
        {"analysed, longer than the raw trace", 100, 7000, false, {0}},
    };
    auto f = reader_test::make_record();
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        f->raw_data.colsize = c.raw;
        f->analysed_data.colsize = c.analysed;
        f->stat.size = c.stat ? 1 : 0;
        f->stat.data[0].analStartPt = 500;
        f->stat.data[0].analStopPt = 8499;
        TraceStarts starts = sized_trace_starts(*f, c.analysed > 0);
        EXPECT_EQ(std::vector<int32_t>(starts.first, starts.first + starts.count), c.starts);
    }
}

TEST(OffScale, MarksThePeaksThatMeetARegionOfAnyDye) {
    auto f = reader_test::make_record();
    ASSERT_EQ(make_ComputedPeaks(f->computed_peaks), 0);
    ComputedPeaks& c = f->computed_peaks;
    // Regions in raw scans; a row of zeros after each row's own.
    f->offscale.rowsize = 3;
    f->offscale.colsize = 4;
    f->offscale.data[1][0] = {1100, 1104};
    f->offscale.data[1][1] = {1300, 1300};
    f->offscale.data[1][2] = {1500, 1400};  // stops before it starts: no region
    f->offscale.data[2][0] = {5000, 2000000000};
    // Regions of the first dye out of order, two of them overlapping.
    f->offscale.data[0][0] = {1605, 1620};
    f->offscale.data[0][1] = {1250, 1250};
    f->offscale.data[0][2] = {1600, 1610};
    // The trace begins at scan 1000: (peak begin, end, marked).
    struct Peak {
        int32_t begin, end;
        bool marked;
    };
    const Peak peaks[] = {{80, 99, false},    {95, 100, true},  {104, 110, true},
                          {105, 120, false},  {300, 300, true}, {301, 350, false},
                          {420, 460, false},  {-5, 3, false},   {3990, 3999, false},
                          {3990, 4000, true}, {615, 630, true}, {621, 640, false},
                          {249, 249, false},  {250, 250, true}, {590, 600, true}};
    c.dyes = 2;
    for (int32_t d = 0; d < c.dyes; ++d) {
        c.counts[d] = 0;
        for (const Peak& p : peaks) {
            c.rows[d][c.counts[d]++] = {p.begin, 0, p.begin, p.end, 0, NO_SIZE, NO_SIZE, false};
        }
    }
    OffScaleWork work{};
    ASSERT_EQ(make_off_scale_work(work), 0);
    mark_off_scale(*f, TraceStarts{{1000}, 1}, 6000, work, c);
    for (int32_t d = 0; d < c.dyes; ++d) {
        for (int32_t k = 0; k < c.counts[d]; ++k) {
            EXPECT_EQ(c.rows[d][k].off_scale, peaks[k].marked) << "dye " << d << " peak " << k;
        }
    }
    // Several starts: a peak is marked under any of them (the open region from 5000
    // on begins at index 3800 when the trace begins at scan 1200).
    mark_off_scale(*f, TraceStarts{{1000, 1200}, 2}, 6000, work, c);
    EXPECT_TRUE(c.rows[0][8].off_scale);
    EXPECT_TRUE(c.rows[0][1].off_scale);
    EXPECT_FALSE(c.rows[0][7].off_scale);
    free_off_scale_work(work);
}

}  // namespace
