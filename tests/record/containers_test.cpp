// SPDX-License-Identifier: MIT
// The counted containers and the sample record: full clear, the reset between
// samples (the used part and the written extent beyond it cleared, then every count
// and the dye count back to 0; the peak-table exception), and release.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "batch/run_context.h"
#include "record/closed_containers.h"
#include "record/fsa.h"

namespace capsift {
namespace {

class SampleRecordTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(make_CollectedS(context), 0);
        inic_CollectedS(context);
    }
    void TearDown() override { free_CollectedS(context); }
    CollectedS context{};
    Fsa& f = context.fsa;
};

TEST_F(SampleRecordTest, EmptyAfterMakeAndFullClear) {
    EXPECT_EQ(f.maxcolorn, 5);
    EXPECT_EQ(f.colorn, 0);
    EXPECT_EQ(f.raw_data.maxrowsize, 5);
    EXPECT_EQ(f.raw_data.maxcolsize, 30000);
    EXPECT_EQ(f.capillary_data.maxrowsize, 4);
    EXPECT_EQ(f.abi_peaks.maxsize, 3000);
    EXPECT_EQ(f.raw_data.rowsize + f.raw_data.colsize + f.stat.size + f.scanrate.size, 0);
    EXPECT_EQ(f.raw_data.data[4][29999], 0);
    EXPECT_EQ(f.dye_smpl.data[4][64], 0);
    EXPECT_EQ(f.abi_peaks.data[4][2999].fragSize, 0.0f);
    EXPECT_STREQ(f.filenames.input_dir_fullpath, "./");
    EXPECT_EQ(f.parameters.abidyeout, 1);
}

// The full clear empties what a sample left, the used parts and the noted extent,
// and sets the counts to 0.
TEST_F(SampleRecordTest, FullClearEmptiesWhatASampleLeft) {
    f.raw_data.rowsize = 2;
    f.raw_data.colsize = 3;
    f.raw_data.data[1][2] = 7;
    f.raw_data.data[4][29999] = 5;
    note_written(f.raw_data, 4, 30000);
    f.stat.size = 5;
    f.stat.data[4].fullRange = 3;
    f.offscale.rowsize = 1;
    f.offscale.colsize = 1;
    f.offscale.data[0][0].stop = 2;
    f.abi_peaks.colorn = 1;
    f.abi_peaks.sizes[0] = 2;
    f.abi_peaks.data[0][1].area = 4;
    inic_Fsa(f);
    EXPECT_EQ(f.raw_data.data[1][2], 0);
    EXPECT_EQ(f.raw_data.data[4][29999], 0);
    EXPECT_EQ(f.stat.data[4].fullRange, 0);
    EXPECT_EQ(f.offscale.data[0][0].stop, 0);
    EXPECT_EQ(f.abi_peaks.data[0][1].area, 0);
    EXPECT_EQ(f.abi_peaks.sizes[0], 0);
    EXPECT_EQ(f.raw_data.rowsize + f.raw_data.colsize + f.stat.size + f.offscale.rowsize +
                  f.offscale.colsize + f.abi_peaks.colorn,
              0);
}

TEST_F(SampleRecordTest, ResetClearsTheUsedPartAndEmptiesTheCounts) {
    f.colorn = 4;
    f.raw_data.rowsize = 2;
    f.raw_data.colsize = 3;
    f.raw_data.data[1][2] = 7;
    f.raw_data.data[2][0] = 9;  // outside the used corner and never noted as written
    f.dye_aoff.size = 4;
    f.dye_aoff.data[3] = 11;
    f.scanrate.size = 1;
    f.scanrate.data[0].scanline = 5;
    inic_filled_Fsa(f);
    EXPECT_EQ(f.raw_data.data[1][2], 0);
    EXPECT_EQ(f.raw_data.data[2][0], 9);
    EXPECT_EQ(f.dye_aoff.data[3], 0);
    EXPECT_EQ(f.scanrate.data[0].scanline, 0);
    EXPECT_EQ(f.raw_data.rowsize + f.raw_data.colsize + f.dye_aoff.size + f.scanrate.size, 0);
    EXPECT_EQ(f.colorn, 0);
}

TEST_F(SampleRecordTest, ResetClearsWhatDecodersWroteBeyondTheCounts) {
    // A text row (its column count is never set) and a trace row longer than the
    // column count of the last dye.
    std::strcpy(f.dye_dyen.data[0], "6-FAM");
    note_written(f.dye_dyen, 0, 65);
    f.raw_data.rowsize = 2;
    f.raw_data.colsize = 2;
    f.raw_data.data[0][9] = 123;
    note_written(f.raw_data, 0, 10);
    inic_filled_Fsa(f);
    EXPECT_STREQ(f.dye_dyen.data[0], "");
    EXPECT_EQ(f.raw_data.data[0][9], 0);
}

// Fills rows of the off-scale matrix as its decoder does: the regions of each row, the
// one column count from the last row filled, the written extent noted.
struct OffScaleRows {
    int32_t rowsize;
    std::vector<std::pair<int32_t, int32_t>> dye_regions;
};

void fill_as_the_decoder(ClosedMatrix<OffsScale>& m, const OffScaleRows& rows) {
    m.rowsize = rows.rowsize;
    for (const auto& [dye, regions] : rows.dye_regions) {
        for (int32_t k = 0; k < regions; ++k) {
            m.data[dye][k] = OffsScale{k + 1, -(k + 1)};
        }
        m.colsize = regions;
        note_written(m, dye, regions);
    }
}

int32_t nonzero_cells(const ClosedMatrix<OffsScale>& m) {
    int32_t count = 0;
    for (int32_t r = 0; r < m.maxrowsize; ++r) {
        for (int32_t c = 0; c < m.maxcolsize; ++c) {
            count += m.data[r][c].start != 0 || m.data[r][c].stop != 0;
        }
    }
    return count;
}

// Every cell a decoder wrote is zero after the reset, and both counts are 0: rows up to
// the last row and column of the capacity, and rows longer than the column count.
TEST_F(SampleRecordTest, OffScaleResetClearsEveryCellItsDecoderWrote) {
    const OffScaleRows cases[] = {
        {5, {{4, 2000}}},
        {5, {{0, 2000}, {3, 7}, {4, 1}}},
        {2, {{0, 3}, {1, 1}}},
    };
    for (const OffScaleRows& rows : cases) {
        SCOPED_TRACE("rows filled: " + std::to_string(rows.dye_regions.size()));
        fill_as_the_decoder(f.offscale, rows);
        ASSERT_GT(nonzero_cells(f.offscale), 0);
        inic_filled_Fsa(f);
        EXPECT_EQ(nonzero_cells(f.offscale), 0);
        EXPECT_EQ(f.offscale.rowsize + f.offscale.colsize, 0);
    }
}

TEST_F(SampleRecordTest, PeakTableResetClearsItsCounts) {
    f.abi_peaks.colorn = 2;
    f.abi_peaks.sizes[1] = 3;
    f.abi_peaks.data[1][2].area = 44;
    std::strcpy(f.abi_peaks.data[1][2].label, "A1");
    inic_filled_Fsa(f);
    EXPECT_EQ(f.abi_peaks.data[1][2].area, 0);
    EXPECT_STREQ(f.abi_peaks.data[1][2].label, "");
    EXPECT_EQ(f.abi_peaks.sizes[1], 0);
    EXPECT_EQ(f.abi_peaks.colorn, 0);
}

TEST_F(SampleRecordTest, NegativeAndZeroCountsResetNothing) {
    f.colorn = -1;
    f.raw_data.rowsize = -1;
    f.raw_data.colsize = 5;
    f.dye_pk.size = -1;
    f.abi_peaks.colorn = -1;
    f.raw_data.data[0][0] = 8;
    inic_filled_Fsa(f);
    EXPECT_EQ(f.raw_data.data[0][0], 8);
    EXPECT_EQ(f.colorn, 0);
    f.capillary_data.rowsize = 4;  // rows in use but no columns
    f.capillary_data.data[0][0] = 6;
    inic_filled_Fsa(f);
    EXPECT_EQ(f.capillary_data.data[0][0], 6);
}

// A block of a few pages up to the mapped size is asked at that size, so that it comes
// mapped and unwritten; smaller and larger blocks are asked as they are.
TEST(ClosedContainersTest, MidSizedBlocksAreAskedAtTheMappedSize) {
    constexpr std::size_t mapped = MAPPED_BLOCK_BYTES / sizeof(OffsScale);
    const std::pair<std::size_t, std::size_t> cases[] = {
        {1, 1},
        {HAND_CLEARED_LIMIT / sizeof(OffsScale) - 1, HAND_CLEARED_LIMIT / sizeof(OffsScale) - 1},
        {HAND_CLEARED_LIMIT / sizeof(OffsScale), mapped},
        {5 * 2000, mapped},
        {mapped, mapped},
        {mapped + 1, mapped + 1},
    };
    for (const auto& [cells, asked] : cases) {
        EXPECT_EQ(block_cells<OffsScale>(cells), asked) << cells << " cells";
    }
    // An element size that does not divide the mapped size still reaches it.
    struct ThreeBytes {
        uint8_t bytes[3];
    };
    EXPECT_GE(block_cells<ThreeBytes>(HAND_CLEARED_LIMIT / 3 + 1) * sizeof(ThreeBytes),
              MAPPED_BLOCK_BYTES);
}

TEST(ClosedContainersTest, ReleaseLeavesNull) {
    ClosedMatrix<int16_t> m{};
    make_closed_matrix(m, 3, 4);
    inic_closed_matrix(m);
    m.rowsize = 1;
    free_closed_matrix(m);
    EXPECT_EQ(m.data, nullptr);
    ClosedVector<StatData> v{};
    make_closed_vector(v, 5);
    free_closed_vector(v);
    EXPECT_EQ(v.data, nullptr);
}

}  // namespace
}  // namespace capsift
