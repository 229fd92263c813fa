// SPDX-License-Identifier: MIT
// The STAT decoder: every field of the 230-byte record, the text fields and their
// terminators, and offsets at and beyond the end of the file. Which dyes are read is
// the per-dye loop's, tested with the tag lookup.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "abif/peak_stat_decoders.h"
#include "abif/reader_fixture.h"

namespace {

using namespace capsift;

// Selects the decoder variant for a little-endian host, the one that turns the file's big-endian
// numbers round.
constexpr auto kOrder = std::endian::little;

// Neighbouring number fields hold different values, so a field read from the wrong place in the
// record shows up as a mismatch.
support::StatRecord sample_stat() {
    support::StatRecord s;
    s.hasAnalData = 1;
    s.wasSizeCalled = -1;
    s.analDate = {2003, 5, 14};
    s.analTime = {9, 12, 30, 99};
    s.fullRange = 2;
    s.analStartPt = 1000;
    // Negative and too wide for 16 bits: a decoder that kept only the low two bytes would give
    // -4464.
    s.analStopPt = -70000;
    s.baselined = 3;
    s.multicomped = 4;
    s.normalized = 5;
    s.smmothValue = 6;
    s.minPeakWith = 7;
    s.allSizes = 8;
    s.startSize = 9;
    s.stopSize = 10;
    s.paramName = "GS500Analysis.gsp";
    s.stdName = "GS500LIZ";
    s.dyeStdNum = 11;
    // Sixteen different thresholds, 50 to 65, so an array read one element off cannot pass.
    for (int i = 0; i < 16; ++i) {
        s.pkThresholds[static_cast<size_t>(i)] = static_cast<int16_t>(50 + i);
    }
    s.sizeMethod = "LSMT";
    s.pkCorrMethod = "PCOR";
    // Not the same when its bytes are reversed (0x0100007F), so a missed byte swap is seen.
    s.corrLimit = 0x7F000001;
    s.numDyeStdPks = 16;
    s.numDetStdPks = 17;
    s.numMatchedPks = 18;
    return s;
}

// Decodes dyes 0 to colorn-1 into `records`, as into the record's container.
template <std::size_t N>
void decode_into(int32_t count, int32_t colorn, StatData (&records)[N]) {
    ClosedVector<StatData> stat{records, static_cast<int32_t>(N), 0};
    get_ABI_stat<kOrder>(count, colorn, stat);
    // Holds for refused offsets too: the size follows the dye count, not the number of records
    // that could be read.
    EXPECT_EQ(stat.size, colorn);
}

// Goes through the shared input buffer, so each call replaces the sample loaded before it.
StatData decode_one(const support::StatRecord& record) {
    support::Image image;
    image.entries.push_back(support::stat_entry("STAT", 1, record));
    int32_t count = reader_test::load_image(image);
    StatData s[1]{};
    decode_into(count, 1, s);
    return s[0];
}

TEST(GetAbiStat, DecodesEveryField) {
    StatData s = decode_one(sample_stat());
    EXPECT_EQ(s.hasAnalData, 1);
    EXPECT_EQ(s.wasSizeCalled, -1);
    EXPECT_EQ(s.analDate.year, 2003);
    EXPECT_EQ(s.analDate.month, 5);
    EXPECT_EQ(s.analDate.day, 14);
    EXPECT_EQ(s.analTime.hour, 9);
    EXPECT_EQ(s.analTime.minute, 12);
    EXPECT_EQ(s.analTime.second, 30);
    EXPECT_EQ(s.analTime.hsecond, 99);
    EXPECT_EQ(s.fullRange, 2);
    EXPECT_EQ(s.analStartPt, 1000);
    EXPECT_EQ(s.analStopPt, -70000);
    EXPECT_EQ(s.baselined, 3);
    EXPECT_EQ(s.multicomped, 4);
    EXPECT_EQ(s.normalized, 5);
    EXPECT_EQ(s.smmothValue, 6);
    EXPECT_EQ(s.minPeakWith, 7);
    EXPECT_EQ(s.allSizes, 8);
    EXPECT_EQ(s.startSize, 9);
    EXPECT_EQ(s.stopSize, 10);
    EXPECT_STREQ(s.paramName, "GS500Analysis.gsp");
    EXPECT_STREQ(s.stdName, "GS500LIZ");
    EXPECT_EQ(s.dyeStdNum, 11);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(s.pkThresholds[i], 50 + i);
    }
    EXPECT_STREQ(s.sizeMethod, "LSMT");
    EXPECT_STREQ(s.pkCorrMethod, "PCOR");
    EXPECT_EQ(s.corrLimit, 0x7F000001);
    EXPECT_EQ(s.numDyeStdPks, 16);
    EXPECT_EQ(s.numDetStdPks, 17);
    EXPECT_EQ(s.numMatchedPks, 18);
}

TEST(GetAbiStat, NameFieldsHoldAtMost64Characters) {
    support::StatRecord record = sample_stat();
    // One character more than the field can show: 65 go in, 64 come out, followed by the
    // terminator.
    record.paramName = std::string(65, 'p');
    EXPECT_EQ(std::string(decode_one(record).paramName), std::string(64, 'p'));
}

TEST(GetAbiStat, ALaterShorterNameLeavesNothingOfTheEarlierOne) {
    support::StatRecord record = sample_stat();
    record.stdName = std::string(60, 'L');
    support::Image image;
    image.entries.push_back(support::stat_entry("STAT", 1, record));
    StatData s[1]{};
    decode_into(reader_test::load_image(image), 1, s);
    // Stands in for leftovers of a longer name. Without a terminator written after the new text,
    // the field would read as "GS500xxx...".
    std::memset(s[0].stdName, 'x', sizeof s[0].stdName);
    s[0].stdName[0] = 0;  // the reset clears only the first byte
    record.stdName = "GS500";
    image.entries[0] = support::stat_entry("STAT", 1, record);
    decode_into(reader_test::load_image(image), 1, s);
    EXPECT_STREQ(s[0].stdName, "GS500");
    // This last byte was 'x' before the second decode, so a zero here was written by the decoder.
    EXPECT_EQ(s[0].stdName[64], 0);
}

TEST(GetAbiStat, OffsetsAtTheEndOfTheFileReadZero) {
    support::Image image;
    image.entries.push_back(support::stat_entry("STAT", 1, sample_stat()));
    int64_t size = static_cast<int64_t>(support::build(image).size());
    // In turn: three bytes left for a 230-byte record, none left, two offsets where adding the
    // record length overflows 32 bits, and a negative one whose record would end just before byte
    // 0.
    for (int64_t offset :
         {size - 3, size, int64_t{0x7FFFFFF0}, int64_t{INT32_MAX}, int64_t{-230}}) {
        SCOPED_TRACE(offset);
        image.entries[0].offset_field = offset;
        int32_t count = reader_test::load_image(image);
        StatData s[1]{};
        // A nonzero start value tells a field set to zero from one the decoder never touched; the
        // other fields checked are zero from the start.
        s[0].numMatchedPks = 99;
        decode_into(count, 1, s);
        EXPECT_EQ(s[0].numMatchedPks, 0);
        EXPECT_EQ(s[0].corrLimit, 0);
        EXPECT_STREQ(s[0].sizeMethod, "");
    }
}

}  // namespace
