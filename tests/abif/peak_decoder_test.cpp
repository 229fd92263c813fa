// SPDX-License-Identifier: MIT
// The peak table decoder: records from the data size, the limits, the label filter,
// and the float field. Which dyes are read is the per-dye loop's, tested with the tag
// lookup.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "abif/peak_stat_decoders.h"
#include "abif/reader_fixture.h"

namespace {

using namespace capsift;
using reader_test::LogCapture;

// Peak tables are built into sample images, loaded into the shared input buffer and decoded for
// one dye, after which the stored record count, the fields and the log are checked. The number of
// records comes from the entry's data size at 96 bytes each, while the element count is only held
// against a limit. Several tests therefore overwrite the size, count or offset field after
// building the entry and before loading the image, since later changes would not reach the buffer.
constexpr auto kOrder = std::endian::little;

// The begin and end follow from the position, so records can be told apart: position 20 gives 17
// and 24. The negative height and volume show that signs survive, and the area of 70000 would not
// fit in 16 bits.
support::PeakRecord sample_peak(int32_t position) {
    support::PeakRecord p;
    p.position = position;
    p.height = -2;
    p.beginPos = position - 3;
    p.endPos = position + 4;
    p.beginHI = 5;
    p.endHI = 6;
    p.area = 70000;
    p.volume = -8;
    p.fragSize = 100.0f;
    p.isEdited = 1;
    p.label = "D8S1179";
    return p;
}

TEST(GetAbiPeaks, DecodesEveryFieldOfTheRecords) {
    auto f = reader_test::make_record();
    support::Image image;
    image.entries.push_back(support::peak_table("PEAK", 1, {sample_peak(10), sample_peak(20)}));
    int32_t count = reader_test::load_image(image);
    LogCapture log;
    get_ABI_peaks<kOrder>(count, 1, f->abi_peaks);
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(f->abi_peaks.sizes[0], 2);
    // The second record is checked, because a wrong record length would not show in the first.
    const ABIPeakUnit& p = f->abi_peaks.data[0][1];
    EXPECT_EQ(p.position, 20);
    EXPECT_EQ(p.height, -2);
    EXPECT_EQ(p.beginPos, 17);
    EXPECT_EQ(p.endPos, 24);
    EXPECT_EQ(p.beginHI, 5);
    EXPECT_EQ(p.endHI, 6);
    EXPECT_EQ(p.area, 70000);
    EXPECT_EQ(p.volume, -8);
    EXPECT_EQ(p.fragSize, 100.0f);
    EXPECT_EQ(p.isEdited, 1);
    EXPECT_STREQ(p.label, "D8S1179");
}

// The size is divided by 96 and the rest dropped: 1000 bytes give 10 records with 40 bytes left
// over, and 95 give none, which is stored as 0 without a message. 2999 records are accepted and
// 3000 refused.
TEST(GetAbiPeaks, CountsWholeRecordsOfTheDataSize) {
    struct Case {
        const char* what;
        int records;
        int64_t size;
        int32_t stored;
        const char* log;
    };
    const Case cases[] = {
        {"960 bytes", 10, 960, 10, ""},
        {"1000 bytes", 11, 1000, 10, ""},
        {"less than a record", 1, 95, 0, ""},
        {"2999 records", 2999, 287904, 2999, ""},
        {"3000 records", 3000, 288000, -1, "The size of PEAK_PATTERN tag is too big.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = reader_test::make_record();
        support::Image image;
        image.entries.push_back(support::peak_table(
            "PEAK", 1, std::vector<support::PeakRecord>(c.records, sample_peak(1))));
        image.entries.back().size_field = c.size;
        // Kept below 3000 so that in the last case the data size alone causes the refusal; the
        // count has its own test.
        image.entries.back().count_field = c.records < 3000 ? c.records : 2999;
        // Tells a refused table, which leaves -1, from an accepted one with no whole record, which
        // stores 0.
        f->abi_peaks.sizes[0] = -1;
        int32_t count = reader_test::load_image(image);
        LogCapture log;
        get_ABI_peaks<kOrder>(count, 1, f->abi_peaks);
        EXPECT_EQ(f->abi_peaks.sizes[0], c.stored);
        EXPECT_EQ(log.text(), c.log);
    }
}

// The data is a single record of 96 bytes, well within the size limit, so only the element count
// can be what is refused.
TEST(GetAbiPeaks, RefusesAnElementCountAtTheLimit) {
    auto f = reader_test::make_record();
    support::Image image;
    image.entries.push_back(support::peak_table("PEAK", 1, {sample_peak(1)}));
    image.entries.back().count_field = 3000;
    image.trailer.assign(3000, 0);  // so that the count lies within the file
    int32_t count = reader_test::load_image(image);
    LogCapture log;
    get_ABI_peaks<kOrder>(count, 1, f->abi_peaks);
    EXPECT_EQ(f->abi_peaks.sizes[0], 0);
    EXPECT_EQ(log.text(), "The size of PEAK_PATTERN tag is too big.\n");
}

// A refused byte becomes zero in its place and the bytes after it do not move up. "A-12" thus
// keeps its 12 behind the zero but prints as "A", and a leading space makes the whole label print
// as empty. The last case shows '0', ':' and 'z' kept, and '{', '.' and bytes from 0x7F up
// cleared.
TEST(GetAbiPeaks, FiltersLabelBytes) {
    struct Case {
        std::string label;
        std::string stored;  // all 64 bytes up to the last non-zero one
        const char* printed;
    };
    const Case cases[] = {
        {"A-12",
         std::string("A\0"
                     "12",
                     4),
         "A"},
        {" vWA", std::string("\0vWA", 4), ""},
        {"TH01x9", "TH01x9", "TH01x9"},
        {"0:z{~\x7F\x80\xFF.", std::string("0:z", 3), "0:z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto f = reader_test::make_record();
        support::PeakRecord peak = sample_peak(1);
        peak.label = c.label;
        support::Image image;
        image.entries.push_back(support::peak_table("PEAK", 1, {peak}));
        int32_t count = reader_test::load_image(image);
        get_ABI_peaks<kOrder>(count, 1, f->abi_peaks);
        const char* label = f->abi_peaks.data[0][0].label;
        // Compared by length, since a comparison of C strings would stop at the first cleared byte
        // and miss what follows it.
        EXPECT_EQ(std::string(label, c.stored.size()), c.stored);
        EXPECT_STREQ(label, c.printed);
        // Index 64 is included: it is the closing zero after the 64 label bytes.
        for (int i = static_cast<int>(c.stored.size()); i <= 64; ++i) {
            EXPECT_EQ(label[i], 0) << i;
        }
    }
}

// The record is still counted, because the count comes from the entry's size and not from the
// bytes present. isEdited and fragSize lie beyond the ten bytes left, so they read as 0 and not as
// the 1 and 100 that the builder wrote.
TEST(GetAbiPeaks, RecordsPastTheFileReadAsZero) {
    auto f = reader_test::make_record();
    support::Image image;
    image.entries.push_back(support::peak_table("PEAK", 1, {sample_peak(1)}));
    std::vector<uint8_t> bytes = support::build(image);
    // Point the entry at the last 10 bytes of the file: the record runs off its end.
    image.entries.back().offset_field = static_cast<int64_t>(bytes.size()) - 10;
    int32_t count = reader_test::load_image(image);
    get_ABI_peaks<kOrder>(count, 1, f->abi_peaks);
    ASSERT_EQ(f->abi_peaks.sizes[0], 1);
    EXPECT_EQ(f->abi_peaks.data[0][0].isEdited, 0);
    EXPECT_EQ(f->abi_peaks.data[0][0].fragSize, 0.0f);
}

}  // namespace
