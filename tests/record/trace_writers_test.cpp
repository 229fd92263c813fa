// SPDX-License-Identifier: MIT
// The raw, analysed, capillary and peak files: golden files from a filled record
// with four and five dyes, the empty cases, counts beyond the record's capacity, and
// labels that fill their field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "writer_fixture.h"

namespace capsift {
namespace {

constexpr int32_t I32_MIN = std::numeric_limits<int32_t>::min();
constexpr int32_t I32_MAX = std::numeric_limits<int32_t>::max();

// Scans of five dyes; the fifth column is there for the 4-dye case to leave out.
constexpr int16_t RAW_SCANS[3][5] = {
    {0, -1, INT16_MIN, INT16_MAX, 105},
    {12, 345, 6789, -42, 7},
    {1, 2, 3, 4, 5},
};
constexpr int16_t ANALYSED_SCANS[2][5] = {
    {-7, 0, 70, 700, 7000},
    {8, 80, 800, 8000, -8000},
};

template <std::size_t S>
void fill_trace(ClosedMatrix<int16_t>& m, const int16_t (&scans)[S][5], int32_t ndye) {
    for (std::size_t s = 0; s < S; ++s) {
        for (int d = 0; d < 5; ++d) {
            m.data[d][s] = scans[s][d];
        }
    }
    m.rowsize = ndye;
    m.colsize = static_cast<int32_t>(S);
}

ABIPeakUnit peak(int32_t position, int16_t height, int32_t begin, int32_t end, int16_t begin_hi,
                 int16_t end_hi, int32_t area, int32_t volume, float frag_size, int16_t edited,
                 const char* label) {
    ABIPeakUnit p{position, height, begin,     end,    begin_hi, end_hi,
                  area,     volume, frag_size, edited, {}};
    std::strcpy(p.label, label);
    return p;
}

void fill_peaks(Fsa& f) {
    ABI_peaks_2D_global_structure& a = f.abi_peaks;
    a.data[0][0] = peak(1000, 250, 990, 1010, 12, 15, 5000, 123, 100.0f, 0, "D3S1358");
    a.data[0][1] = peak(2000, -5, -1, I32_MIN, INT16_MIN, -1, I32_MAX, 0, 0.0f, 1, "");
    a.data[2][0] = peak(3, 4, 5, 6, 7, 8, 9, 10, 0.001f, 0, "x");
    a.data[2][1] = peak(4, 0, 0, 0, 0, 0, 0, 0, 1e30f, 0, "big");
    a.data[2][2] = peak(5, 0, 0, 0, 0, 0, 0, 0, std::nanf(""), 0, "not a number");
    a.data[2][3] = peak(6, 0, 0, 0, 0, 0, 0, 0, -INFINITY, -1, "OL allele");
    a.data[4][0] = peak(7, 1, 2, 3, 4, 5, 6, 7, 250.75f, 2, "LIZ 250");
    a.data[1][0] = peak(99, 99, 99, 99, 99, 99, 99, 99, 99.0f, 99, "beyond the count");
    const int32_t sizes[5] = {2, 0, 4, 0, 1};
    std::memcpy(a.sizes, sizes, sizeof sizes);
    a.colorn = 5;
}

void fill_capillary(Fsa& f) {
    const int16_t points[3][4] = {
        {150, 37, 5, 60}, {-1, INT16_MIN, INT16_MAX, 0}, {12000, 120, 14, 60}};
    for (int p = 0; p < 3; ++p) {
        for (int c = 0; c < 4; ++c) {
            f.capillary_data.data[c][p] = points[p][c];
        }
    }
    f.capillary_data.rowsize = 4;
    f.capillary_data.colsize = 3;
}

using TraceWritersTest = WriterTest;

class TraceWritersGolden : public TraceWritersTest,
                           public testing::WithParamInterface<GoldenCase> {};

TEST_P(TraceWritersGolden, WriteTheGoldenFile) {
    expect_golden(GetParam());
}

// Four dyes give five columns, five six; the analysed trace is its own data beside a
// filled raw trace; the capillary data have a header and signed channels; the peak
// table skips the dyes without peaks.
INSTANTIATE_TEST_SUITE_P(
    Files, TraceWritersGolden,
    testing::Values(GoldenCase{"four_dye_raw_data",
                               [](Fsa& f) { fill_trace(f.raw_data, RAW_SCANS, 4); }, write_raw},
                    GoldenCase{"five_dye_raw_data",
                               [](Fsa& f) { fill_trace(f.raw_data, RAW_SCANS, 5); }, write_raw},
                    GoldenCase{"five_dye_analysed_data",
                               [](Fsa& f) {
                                   fill_trace(f.raw_data, RAW_SCANS, 5);
                                   fill_trace(f.analysed_data, ANALYSED_SCANS, 5);
                               },
                               write_analysed},
                    GoldenCase{"capillary_data", fill_capillary, write_capillary},
                    GoldenCase{"five_dye_peaks", fill_peaks, write_peaks}),
    golden_case_name);

TEST_F(TraceWritersTest, DyeZeroColumnIsWrittenWithoutDyes) {
    for (int32_t ndye : {0, -3}) {
        fill_trace(f.raw_data, RAW_SCANS, ndye);
        EXPECT_EQ(written_by(write_raw), "0\t0\n1\t12\n2\t1\n") << ndye;
    }
}

// An empty trace gives an empty file; capillary and peak files keep their header.
TEST_F(TraceWritersTest, EmptyCountsWriteNoLines) {
    const std::string capillary_header = "index\tvolts\tmAmps\twatts\tcelsius\n";
    const std::string peak_header =
        "dyeCnt index position height beginPos endPos beginHI endHI area volume fragSize "
        "isEdited label\n";
    fill_trace(f.raw_data, RAW_SCANS, 5);
    fill_trace(f.analysed_data, ANALYSED_SCANS, 5);
    fill_capillary(f);
    fill_peaks(f);
    for (int32_t count : {0, -1, I32_MIN}) {
        f.raw_data.colsize = count;
        f.analysed_data.colsize = count;
        f.capillary_data.colsize = count;
        f.abi_peaks.colorn = count;
        EXPECT_EQ(written_by(write_raw), "") << count;
        EXPECT_EQ(written_by(write_analysed), "") << count;
        EXPECT_EQ(written_by(write_capillary), capillary_header) << count;
        EXPECT_EQ(written_by(write_peaks), peak_header) << count;
    }
    f.abi_peaks.colorn = 2;
    f.abi_peaks.sizes[0] = -4;
    EXPECT_EQ(written_by(write_peaks), peak_header);
}

// A count beyond the record's capacity cannot come from the decoders, which refuse
// it; should one arrive all the same, the writer stops at the end of the rows.
TEST_F(TraceWritersTest, CountsBeyondCapacityStopAtTheRows) {
    f.raw_data.rowsize = 9;
    f.raw_data.colsize = MAX_DATA_LENGTH + 5;
    f.raw_data.data[4][MAX_DATA_LENGTH - 1] = 44;
    std::string raw = written_by(write_raw);
    EXPECT_TRUE(raw.ends_with("\n29999\t0\t0\t0\t0\t44\n"));
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), MAX_DATA_LENGTH);

    f.abi_peaks.colorn = 6;
    f.abi_peaks.sizes[4] = PEAK_DATA_LENGTH + 1;
    std::string peaks = written_by(write_peaks);
    EXPECT_EQ(std::count(peaks.begin(), peaks.end(), '\n'), PEAK_DATA_LENGTH + 1);
    EXPECT_NE(peaks.find("\n4 2999 0 0 0 0 0 0 0 0 0.000000 0 \n"), std::string::npos);
}

// A label is written up to its terminator; a label that fills all 66 bytes of its
// field ends at the field.
TEST_F(TraceWritersTest, PeakLabelEndsAtTerminatorOrField) {
    ABIPeakUnit& p = f.abi_peaks.data[0][0];
    std::memset(p.label, 'a', sizeof p.label);
    f.abi_peaks.data[0][1].label[0] = 'b';
    f.abi_peaks.data[0][1].label[1] = '\0';
    f.abi_peaks.data[0][1].label[2] = 'c';
    f.abi_peaks.sizes[0] = 2;
    f.abi_peaks.colorn = 1;
    std::string lines = written_by(write_peaks);
    const std::string first = "0 0 0 0 0 0 0 0 0 0 0.000000 0 " + std::string(66, 'a') + "\n";
    EXPECT_NE(lines.find("\n" + first + "0 1 0 0 0 0 0 0 0 0 0.000000 0 b\n"), std::string::npos);
}

}  // namespace
}  // namespace capsift
