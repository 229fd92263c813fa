// SPDX-License-Identifier: MIT
// The trace decoders: which entries are read for how many dyes, the limits of a trace
// in values and in bytes, the stop at the first missing dye, the column count, signed values, and
// the capillary channels that skip what is missing.
#include "abif/trace_decoders.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "abif/reader_fixture.h"

namespace {

using namespace capsift;
using reader_test::LogCapture;
using support::short_array;

constexpr auto kOrder = std::endian::little;

// Returns n values counting up from start, so that a value tells its own index: ramp(3, 100) is
// 100, 101, 102.
std::vector<int16_t> ramp(int n, int16_t start) {
    std::vector<int16_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        v[static_cast<size_t>(i)] = static_cast<int16_t>(start + i);
    }
    return v;
}

support::Image five_raw_traces() {
    support::Image image;
    // The raw trace of the fifth dye is DATA 105, not DATA 5: the numbers 5 to 8 belong to the
    // capillary channels tested below.
    const int numbers[] = {1, 2, 3, 4, 105};
    for (int d = 0; d < 5; ++d) {
        // Each trace is one value longer than the one before, with lengths 3 to 7, so the column
        // count shows which dye it came from. The first value, 100 to 500, names the dye.
        image.entries.push_back(short_array("DATA", numbers[d], ramp(3 + d, 100 * (d + 1))));
    }
    return image;
}

TEST(GetRawData, ReadsOneEntryPerDyeAndTakesTheLastCount) {
    struct Case {
        int32_t colorn;
        int32_t colsize;
    };
    // With four dyes the count is 6, the length of the fourth trace, and with five it is 7.
    for (Case c : {Case{4, 6}, Case{5, 7}}) {
        SCOPED_TRACE(c.colorn);
        auto f = reader_test::make_record();
        int32_t count = reader_test::load_image(five_raw_traces());
        LogCapture log;
        EXPECT_EQ(get_raw_data<kOrder>(count, c.colorn, f->raw_data), 0);
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(f->raw_data.colsize, c.colsize);
        for (int d = 0; d < 5; ++d) {
            // With four dyes the fifth row must stay 0, although its entry is in the file.
            int32_t first = d < c.colorn ? 100 * (d + 1) : 0;
            EXPECT_EQ(f->raw_data.data[d][0], first) << "dye " << d;
        }
        // For four dyes this is column 5 of row 3, holding 400 + 5 = 405, so the last trace was
        // read to its end.
        EXPECT_EQ(f->raw_data.data[c.colorn - 1][c.colsize - 1], 100 * c.colorn + c.colsize - 1);
    }
}

// The limit counts 16-bit values: it bounds the element count, and the data size as
// the bytes of a row of that many values.
TEST(GetRawData, AcceptsTracesUpToTheRowCapacity) {
    struct Case {
        int elements;
        int64_t size_field;
        int16_t result;
        const char* log;
    };
    // The third row fails on its element count. The fourth has an allowed count of 29999, but its
    // 60000 bytes would make 30000 values, so it fails on the size. Either way a single message is
    // logged, because the first refusal ends the reading.
    const Case cases[] = {
        {15000, 30000, 0, ""},
        {29999, 59998, 0, ""},
        {30000, 60000, 1, "The size of RAW_PATTERN tag is too big.\n"},
        {29999, 60000, 1, "The size of RAW_PATTERN tag is too big.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size_field);
        auto f = reader_test::make_record();
        support::Image image;
        image.entries.push_back(short_array("DATA", 1, ramp(c.elements, 0)));
        // Replaces the size stated in the entry without changing the data, so that count and size
        // can disagree.
        image.entries.back().size_field = c.size_field;
        int32_t count = reader_test::load_image(image);
        LogCapture log;
        EXPECT_EQ(get_raw_data<kOrder>(count, 1, f->raw_data), c.result);
        EXPECT_EQ(log.text(), c.log);
        EXPECT_EQ(f->raw_data.colsize, c.result == 0 ? c.elements : 0);
        // The last value of the ramp is its length minus one. After a refusal the row must still
        // hold 0, so nothing may be copied before both limits are checked.
        EXPECT_EQ(f->raw_data.data[0][c.elements - 1], c.result == 0 ? c.elements - 1 : 0);
    }
}

TEST(GetRawData, StopsAtTheFirstMissingDye) {
    auto f = reader_test::make_record();
    support::Image image = five_raw_traces();
    image.entries.erase(image.entries.begin() + 2);  // DATA 3
    int32_t count = reader_test::load_image(image);
    // A marker value: the column count must survive a failed read, even though two dyes were
    // already stored.
    f->raw_data.colsize = 77;
    LogCapture log;
    EXPECT_NE(get_raw_data<kOrder>(count, 5, f->raw_data), 0);
    EXPECT_EQ(log.text(), "Couldn't find the RAW_PATTERN tag.\n");
    EXPECT_EQ(f->raw_data.colsize, 77);
    EXPECT_EQ(f->raw_data.data[0][0], 100);
    EXPECT_EQ(f->raw_data.data[1][0], 200);
    // DATA 4 is present but comes after the missing entry, so it is not read. The per-dye decoders
    // of peaks, statistics and texts go on in this case.
    EXPECT_EQ(f->raw_data.data[3][0], 0);
}

TEST(GetRawData, NoDyesKeepsTheColumnCount) {
    auto f = reader_test::make_record();
    int32_t count = reader_test::load_image(five_raw_traces());
    f->raw_data.colsize = 12;
    // With no dye to read there is no last count to take, so the call succeeds and leaves the
    // column count as it was.
    for (int32_t colorn : {0, -1}) {
        LogCapture log;
        EXPECT_EQ(get_raw_data<kOrder>(count, colorn, f->raw_data), 0);
        EXPECT_EQ(f->raw_data.colsize, 12);
        EXPECT_EQ(f->raw_data.data[0][0], 0);
        EXPECT_EQ(log.text(), "");
    }
}

TEST(GetAnalysedData, WidensSignedValuesAndReadsAnOddLastByte) {
    auto f = reader_test::make_record();
    support::Image image;
    // Three bytes: 0x8000, then 0xFF with the byte after the data as its low byte.
    image.entries.push_back(support::raw_entry("DATA", 9, support::kShortType, 2, 2,
                                               {0x80, 0x00, 0xFF, 0xFF, 0x01, 0x02}));
    // Three bytes make two values, as an odd size is rounded up. The second takes its low byte
    // from just past the stated size, and the bytes 0x01 0x02 must not become a third value.
    image.entries.back().size_field = 3;
    image.entries.push_back(short_array("DATA", 10, {-1, 0x7FFF}));
    // Two values are four bytes, which would fit in the entry itself. The trace decoder follows
    // the offset whatever the size, so the data has to be placed there.
    image.entries.back().storage = support::Storage::at_offset;
    int32_t count = reader_test::load_image(image);
    LogCapture log;
    EXPECT_EQ(get_analysed_data<kOrder>(count, 2, f->analysed_data), 0);
    EXPECT_EQ(f->analysed_data.data[0][0], -32768);
    EXPECT_EQ(f->analysed_data.data[0][1], -1);  // 0xFF then 0xFF
    EXPECT_EQ(f->analysed_data.data[0][2], 0);
    EXPECT_EQ(f->analysed_data.data[1][0], -1);
    EXPECT_EQ(f->analysed_data.data[1][1], 32767);
    EXPECT_EQ(f->analysed_data.colsize, 2);
    EXPECT_EQ(log.text(), "");
}

// An entry field as the decoders of the host-order variant `order` read it back.
template <std::endian order>
int64_t field_for(uint32_t value) {
    // The builder writes fields with the high byte first. On a little-endian host the big-endian
    // variant does not swap, so a 3 is handed over as 0x03000000, written as 03 00 00 00 and
    // loaded as 3.
    return order == std::endian::native ? value : swap_bytes(value);
}

// A trace of `size` bytes appended to the file, then `after` bytes; each decoded
// value must be what the bounded reads give, whatever the length and the order.
template <std::endian order>
void expect_trace_read_as_bounded_reads(int32_t size, const std::vector<uint8_t>& after) {
    support::Image image;
    // Rounded up, so 5 bytes give 3 values, the last of them half outside the trace.
    const auto values = static_cast<uint32_t>((size + 1) / 2);
    image.entries.push_back(support::raw_entry("DATA", 9, support::kShortType, 2, 0, {}));
    // The entry has no data yet, so the size of the built file is where the trailer will begin.
    // The fields set next have fixed widths and do not move it.
    const auto offset = static_cast<uint32_t>(support::build(image).size());
    image.entries.back().count_field = field_for<order>(values);
    image.entries.back().size_field = field_for<order>(static_cast<uint32_t>(size));
    image.entries.back().offset_field = field_for<order>(offset);
    for (int32_t i = 0; i < size; ++i) {
        // As 151 is odd, no byte value repeats within 256 steps (7, 158, 53 and so on), so a read
        // that is shifted or has its bytes swapped gives a different value.
        image.trailer.push_back(static_cast<uint8_t>(i * 151 + 7));
    }
    image.trailer.insert(image.trailer.end(), after.begin(), after.end());
    auto f = reader_test::make_record();
    int32_t count = reader_test::load_image(image);
    ASSERT_EQ(get_analysed_data<order>(count, 1, f->analysed_data), 0);
    EXPECT_EQ(f->analysed_data.written_cols, static_cast<int32_t>(values));
    for (uint32_t k = 0; k < values; ++k) {
        // host_i16 is given the byte count and serves as the reference. It matters most for the
        // last value of an odd size, whose second byte is either the one in `after` or beyond the
        // end of the file.
        ASSERT_EQ(f->analysed_data.data[0][k], host_i16<order>(offset + 2 * k, count)) << k;
    }
}

TEST(GetAnalysedData, EveryLengthReadsAsTheBoundedReadsInBothOrders) {
    for (int32_t size = 0; size <= 70; ++size) {
        // Without a following byte an odd trace ends with the file; with 0xA5 its last value has a
        // second byte to take.
        for (const std::vector<uint8_t>& after : {std::vector<uint8_t>{}, {0xA5}}) {
            SCOPED_TRACE(testing::Message() << size << " bytes, then " << after.size());
            expect_trace_read_as_bounded_reads<std::endian::little>(size, after);
            expect_trace_read_as_bounded_reads<std::endian::big>(size, after);
        }
    }
}

TEST(GetAnalysedData, ColumnCountComesFromTheLastDyeAlone) {
    auto f = reader_test::make_record();
    support::Image image;
    image.entries.push_back(short_array("DATA", 9, ramp(8, 1)));
    image.entries.push_back(short_array("DATA", 10, ramp(8, 1)));
    // Only the count field is lowered to 3, while the size still covers 8 values. The column count
    // follows the former, and the values stored and written_cols follow the latter.
    image.entries.back().count_field = 3;
    int32_t count = reader_test::load_image(image);
    EXPECT_EQ(get_analysed_data<kOrder>(count, 2, f->analysed_data), 0);
    EXPECT_EQ(f->analysed_data.colsize, 3);
    EXPECT_EQ(f->analysed_data.data[1][7], 8);  // stored beyond the column count
    EXPECT_EQ(f->analysed_data.written_cols, 8);
}

TEST(GetAbiMachOpCond, SkipsMissingAndRefusedChannels) {
    auto f = reader_test::make_record();
    support::Image image;
    // Channels 1 to 4 are DATA 5 to 8. Here 5 has the longest accepted trace of 999 values, 6 is
    // missing, 7 is refused with 1000 values, and 8 is short.
    image.entries.push_back(short_array("DATA", 5, ramp(999, 1)));
    image.entries.push_back(short_array("DATA", 7, ramp(1000, 1)));
    image.entries.push_back(short_array("DATA", 8, {-5, 6}));
    image.entries.back().storage = support::Storage::at_offset;
    int32_t count = reader_test::load_image(image);
    // Marks the row of the missing channel, to show that skipping leaves a row as it was and does
    // not clear it.
    f->capillary_data.data[1][0] = 42;
    LogCapture log;
    get_ABI_MachOpCond<kOrder>(count, f->capillary_data);
    EXPECT_EQ(log.text(),
              "Couldn't find the MACHOPCOND_PATTERN tag.\n"
              "The size of MACHOPCOND_PATTERN tag is too big.\n");
    EXPECT_EQ(f->capillary_data.data[0][998], 999);
    EXPECT_EQ(f->capillary_data.data[1][0], 42);
    EXPECT_EQ(f->capillary_data.data[2][0], 0);
    EXPECT_EQ(f->capillary_data.data[3][0], -5);
    // The count comes from the last channel that was accepted, not from the longest one, so it is
    // 2 although the first row holds 999 values.
    EXPECT_EQ(f->capillary_data.colsize, 2);
}

TEST(GetAbiMachOpCond, NoChannelKeepsTheColumnCount) {
    auto f = reader_test::make_record();
    int32_t count = reader_test::load_image({});
    // All four channels are missing from the empty image, so nothing replaces this count.
    f->capillary_data.colsize = 9;
    LogCapture log;
    get_ABI_MachOpCond<kOrder>(count, f->capillary_data);
    EXPECT_EQ(f->capillary_data.colsize, 9);
}

}  // namespace
