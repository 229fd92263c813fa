// SPDX-License-Identifier: MIT
// The run metadata decoders: the carried-over tracking dates and times, event texts
// and their length byte, the machine texts held in the entry or at an offset with
// their byte normalisation, the order of the machine reads, scan rates and
// off-scale regions.
#include "abif/tracking_machine_decoders.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "abif/reader_fixture.h"

namespace {

using namespace capsift;
using reader_test::LogCapture;

constexpr auto kOrder = std::endian::little;

// Entry numbers count from 1 and events from 0. RUND 2 and 4 are left out, so events[1] repeats
// the date of RUND 1, and events[3] that of RUND 3, the nearest before it and not the first.
TEST(GetAbiTracking, AMissingDateOrTimeTakesTheOneReadBeforeIt) {
    auto f = reader_test::make_record();
    support::Image image;
    image.entries.push_back(support::date_value("RUND", 1, {2003, 5, 14}));
    image.entries.push_back(support::date_value("RUND", 3, {2004, 6, 15}));
    image.entries.push_back(support::time_value("RUNT", 2, {9, 12, 30, 5}));
    image.entries.push_back(support::p_string("EVNT", 1, "Run Started"));
    int32_t count = reader_test::load_image(image);
    get_ABI_Tracking<kOrder>(count, f->tracking);
    const TrackingEvent* e = f->tracking.events;
    EXPECT_EQ(e[1].date.year, 2003);
    EXPECT_EQ(e[1].date.day, 14);
    EXPECT_EQ(e[3].date.year, 2004);
    EXPECT_EQ(e[3].date.month, 6);
    EXPECT_EQ(e[0].time.hour, 0);
    // RUNT 2 fills events[1] and is carried over two gaps, by way of events[2], to events[3].
    EXPECT_EQ(e[3].time.second, 30);
    EXPECT_EQ(e[3].time.hsecond, 5);
    EXPECT_STREQ(e[0].event, "Run Started");
    EXPECT_STREQ(e[1].event, "");
}

// Values are carried forward only: the later RUND 2 does not fill the slot before it. The decoder
// also runs the plausibility rules, so the zero year brings a rule's line into the same log.
TEST(GetAbiTracking, WithoutRund1TheFirstSlotIsZeroAndReported) {
    auto f = reader_test::make_record();
    support::Image image;
    image.entries.push_back(support::date_value("RUND", 2, {2003, 5, 14}));
    int32_t count = reader_test::load_image(image);
    LogCapture log;
    get_ABI_Tracking<kOrder>(count, f->tracking);
    EXPECT_EQ(f->tracking.events[0].date.year, 0);
    std::string text = log.text();
    EXPECT_EQ(text.find("Couldn't find the RUND_PATTERN tag.\n"), 0u);
    // Looked for at any position, since the image lacks other entries too and the log holds more
    // lines than these two.
    EXPECT_NE(text.find("Vetrules: The Electrophoresis Start Date is invalid.\n"),
              std::string::npos);
}

struct EventCase {
    const char* what;
    support::Entry entry;
    std::string stored;
    std::string log;
};

// A first byte that is one less than the data size is taken for a length and dropped. With it, 63
// characters are stored, while 64 are refused and the field keeps its old text. Run Stopped begins
// with 'R', which is 82 and not the 11 that its 12 bytes would need, so it is kept whole.
TEST(GetAbiTracking, EventTextsAndTheirLengthByte) {
    support::Entry prefixed64 = support::p_string("EVNT", 1, std::string(64, 'e'));
    // 49 bytes whose first, '0', is 48: one less than the data size, so a length byte.
    std::string zero_then_48(49, 'x');
    zero_then_48[0] = '0';
    support::Entry text49 = support::char_array("EVNT", 1, zero_then_48);
    const EventCase cases[] = {
        {"length byte, 63 characters", support::p_string("EVNT", 1, std::string(63, 'e')),
         std::string(63, 'e'), ""},
        {"length byte, 64 characters", prefixed64, "before",
         "The size of EVNT_PATTERN tag is too big.\n"},
        {"first character taken for a length byte", text49, std::string(48, 'x'), ""},
        {"no length byte", support::c_string("EVNT", 1, "Run Stopped"), "Run Stopped", ""},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = reader_test::make_record();
        support::Image image;
        // All dates and times are present, valid and equal, so no missing tag and no range or
        // ordering rule adds a line. Whatever the log holds then comes from EVNT 1.
        image.entries = {c.entry, support::date_value("RUND", 1, {2003, 1, 1}),
                         support::date_value("RUND", 2, {2003, 1, 1}),
                         support::date_value("RUND", 3, {2003, 1, 1}),
                         support::date_value("RUND", 4, {2003, 1, 1})};
        for (int n = 1; n <= 4; ++n) {
            image.entries.push_back(support::time_value("RUNT", n, {1, 1, 1, 1}));
            if (n > 1) {
                image.entries.push_back(support::c_string("EVNT", n, "x"));
                image.entries.back().storage = support::Storage::at_offset;
            }
        }
        int32_t count = reader_test::load_image(image);
        // A text put there beforehand tells a field left untouched from one that was emptied; the
        // 64-character case expects to find it again.
        std::snprintf(f->tracking.events[0].event, EVENT_TEXT_SIZE, "before");
        LogCapture log;
        get_ABI_Tracking<kOrder>(count, f->tracking);
        EXPECT_EQ(f->tracking.events[0].event, c.stored);
        EXPECT_EQ(log.text(), c.log);
    }
}

struct TextCase {
    const char* what;
    support::Entry entry;
    std::string stored;
    std::string log;
};

// MODL takes four bytes of data, and a length byte counts among them: 3100 alone is stored, but
// with a length byte it makes five bytes and is refused. The same byte before 31 makes three, so
// the text is read without it.
TEST(GetAbiMachSpec, TextsInTheEntryOrAtAnOffset) {
    const std::string too_big = "The size of MACHSPEC_MODL_PATTERN tag is too big.\n";
    support::Entry negative = support::char_array("MODL", 1, "31");
    negative.size_field = -1;
    // The last two literals are split because a hex escape takes in all the hex digits after it:
    // in one piece, \xAA0 would be a single escape. 0xAA becomes a plain A, while 0xE9 becomes a
    // terminator, which cuts off the two zeros behind it.
    const TextCase cases[] = {
        {"four characters in the entry", support::char_array("MODL", 1, "3100"), "3100", ""},
        {"length byte and four characters", support::p_string("MODL", 1, "3100"), "", too_big},
        {"length byte in the entry", support::p_string("MODL", 1, "31"), "31", ""},
        {"negative size in the entry", negative, "",
         "The pointer is probably invalid in MACHSPEC_MODL_PATTERN.\n"},
        {"0xAA shows as A",
         support::char_array("MODL", 1,
                             "3\xAA"
                             "0"),
         "3A0", ""},
        {"0xE9 ends the text",
         support::char_array("MODL", 1,
                             "3\xE9"
                             "00"),
         "3", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = reader_test::make_record();
        support::Image image;
        image.entries.push_back(c.entry);
        int32_t count = reader_test::load_image(image);
        LogCapture log;
        get_ABI_MachSpec<kOrder>(count, f->machspec);
        EXPECT_EQ(f->machspec.MODL, c.stored);
        // The image holds MODL alone, so the decoder also reports the other fourteen entries as
        // missing; those lines are taken out before comparing.
        EXPECT_EQ(reader_test::without_missing_tags(log.text()), c.log);
    }
}

// The decoder changes the bytes in buf itself, so whatever reads the same text there afterwards
// sees the normalised form. 0xAA becomes A and 0x80 becomes zero, which ends the stored text at
// abA although z still follows in the buffer.
TEST(GetAbiMachSpec, NormalisesTheTextInTheInputBufferToo) {
    auto f = reader_test::make_record();
    support::Image image;
    image.entries.push_back(support::c_string("MCHN", 1, "ab\xAA\x80z"));
    image.entries.back().storage = support::Storage::at_offset;
    int32_t count = reader_test::load_image(image);
    get_ABI_MachSpec<kOrder>(count, f->machspec);
    EXPECT_STREQ(f->machspec.MCHN, "abA");
    const std::string after(reinterpret_cast<const char*>(buf) + support::kHeaderSize, 6);
    // The length is given because the expected bytes contain a zero; made from the literal alone,
    // the string would end after abA.
    EXPECT_EQ(after, std::string("abA\0z\0", 6));
}

// Every entry with a value of its own, so that a value stored in another entry's
// field shows.
TEST(GetAbiMachSpec, EveryEntryGoesToItsOwnField) {
    auto f = reader_test::make_record();
    support::Image image;
    // MCHN stands fourth here but is read after the short values, so the test also shows that
    // entries are found by name and not by their place in the directory.
    image.entries = {
        support::long_value("InSc", 1, 15),         support::long_value("InVt", 1, -15000),
        support::long_value("Tmpr", 1, 60),         support::c_string("MCHN", 1, "3100-0042"),
        support::char_array("DySN", 1, "G5"),       support::char_array("CMNT", 1, "Run"),
        support::char_array("StdA", 1, "LIZ"),      support::char_array("MODL", 1, "3130"),
        support::char_array("TUBE", 1, "A01"),      support::short_value("LANE", 1, 7),
        support::short_value("LNTD", 1, 36),        support::short_value("NAVG", 1, -2),
        support::short_value("OFFS", 1, 300),       support::short_value("TRKI", 1, 4),
        support::short_value("NLNE", 1, INT16_MIN),
    };
    int32_t count = reader_test::load_image(image);
    LogCapture log;
    get_ABI_MachSpec<kOrder>(count, f->machspec);
    // An empty log means that these fifteen entries are all the decoder asks for; one left out
    // would be reported as missing.
    EXPECT_EQ(log.text(), "");
    const MatchSpec& m = f->machspec;
    const int32_t longs[] = {m.InSc, m.InVt, m.Tmpr};
    EXPECT_EQ(std::vector<int32_t>(std::begin(longs), std::end(longs)),
              (std::vector<int32_t>{15, -15000, 60}));
    const int16_t shorts[] = {m.LANE, m.LNTD, m.NAVG, m.OFFS, m.TRKI, m.NLNE};
    EXPECT_EQ(std::vector<int16_t>(std::begin(shorts), std::end(shorts)),
              (std::vector<int16_t>{7, 36, -2, 300, 4, INT16_MIN}));
    const std::vector<std::string> texts = {m.MCHN, m.DySN, m.CMNT, m.StdA, m.MODL, m.TUBE};
    EXPECT_EQ(texts, (std::vector<std::string>{"3100-0042", "G5", "Run", "LIZ", "3130", "A01"}));
}

TEST(GetAbiMachSpec, LongAndLongestTexts) {
    auto f = reader_test::make_record();
    support::Image image;
    image.entries.push_back(support::c_string("MCHN", 1, "3100-16-ABCDEFGHIJ"));
    // Beyond the range of 16 bits: cut down to a short, it would come back as -4464.
    image.entries.push_back(support::long_value("InSc", 1, -70000));
    image.entries.push_back(support::short_value("LANE", 1, -3));
    image.entries.push_back(support::c_string("TUBE", 1, "A1"));
    int32_t count = reader_test::load_image(image);
    get_ABI_MachSpec<kOrder>(count, f->machspec);
    EXPECT_STREQ(f->machspec.MCHN, "");  // 19 bytes: refused by the 16-byte field's bound
    EXPECT_EQ(f->machspec.InSc, -70000);
    EXPECT_EQ(f->machspec.LANE, -3);
    EXPECT_STREQ(f->machspec.TUBE, "A1");
}

// The decoder fixes this order, not the directory: first the three long values, then MODL and
// TUBE, then the six short values, and last the texts MCHN, DySN, CMNT and StdA.
TEST(GetAbiMachSpec, ReportsMissingEntriesInReadingOrder) {
    auto f = reader_test::make_record();
    int32_t count = reader_test::load_image({});
    LogCapture log;
    get_ABI_MachSpec<kOrder>(count, f->machspec);
    std::string expected;
    for (const char* name : {"InSc", "InVt", "Tmpr", "MODL", "TUBE", "LANE", "LNTD", "NAVG", "OFFS",
                             "TRKI", "NLNE", "MCHN", "DySN", "CMNT", "StdA"}) {
        expected += std::string("Couldn't find the MACHSPEC_") + name + "_PATTERN tag.\n";
    }
    EXPECT_EQ(log.text(), expected);
}

// The number of records follows from the bytes of data, not from the entry's element count: twelve
// elements of one byte are one 12-byte record. Two records make 24 bytes, and the entry is refused
// whole instead of its first record being kept.
TEST(GetAbiScanRateData, ReadsTheWholeRecordsOfTheData) {
    const std::vector<support::ScanRateRecord> one = {{{1, 2, 3, 4}, 250, -6}};
    struct Case {
        const char* what;
        support::Entry entry;
        int32_t size;
        const char* log;
    };
    const Case cases[] = {
        {"one 12-byte record", support::scan_rates("Rate", 1, one), 1, ""},
        {"twelve 1-byte elements", reader_test::with_count(support::scan_rates("Rate", 1, one), 12),
         1, ""},
        {"two records", support::scan_rates("Rate", 1, {one[0], one[0]}), 7,
         "The size of Rate_PATTERN tag is too big.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = reader_test::make_record();
        // No case holds seven records, so a 7 found afterwards shows that a refusal leaves the
        // size as it was.
        f->scanrate.size = 7;
        support::Image image;
        image.entries.push_back(c.entry);
        int32_t count = reader_test::load_image(image);
        LogCapture log;
        get_ABI_ScanRate_data<kOrder>(count, f->scanrate);
        EXPECT_EQ(f->scanrate.size, c.size);
        EXPECT_EQ(log.text(), c.log);
        bool read = c.size == 1;
        EXPECT_EQ(f->scanrate.data[0].scanperiod, read ? 250 : 0);
        EXPECT_EQ(f->scanrate.data[0].scanline, read ? -6 : 0);
        EXPECT_EQ(f->scanrate.data[0].scantime.hsecond, read ? 4 : 0);
        EXPECT_EQ(f->scanrate.data[1].scanperiod, 0);
    }
}

// The dyes share one colsize, and each entry read replaces it: 3 after OffS 1, then 1 after OffS
// 2, where the missing OffS 3 leaves it. The third region of the first dye stays stored beyond
// that count.
TEST(GetAbiOffScaleData, OneColumnCountForAllDyes) {
    auto f = reader_test::make_record();
    support::Image image;
    image.entries.push_back(support::off_scale("OffS", 1, {{1, 2}, {3, 4}, {5, 6}}));
    image.entries.push_back(support::off_scale("OffS", 2, {{-7, 8}}));
    int32_t count = reader_test::load_image(image);
    LogCapture log;
    get_ABI_OffScale_data<kOrder>(count, 3, f->offscale);
    EXPECT_EQ(log.text(), "Couldn't find the OffS_PATTERN tag.\n");
    EXPECT_EQ(f->offscale.colsize, 1);
    EXPECT_EQ(f->offscale.data[0][2].stop, 6);
    EXPECT_EQ(f->offscale.data[1][0].start, -7);
}

// A region is two 4-byte numbers, so colsize is the data size divided by 8 and rounded down: 96
// gives 12, 8 gives 1, and 20 gives 2 with four bytes left over. The count field has no say, be it
// too small or too large.
TEST(GetAbiOffScaleData, RegionsAreTheWholeRegionsOfTheData) {
    struct Case {
        const char* what;
        int64_t count_field;
        int64_t size_field;
        int32_t colsize;
    };
    const Case cases[] = {
        {"one element of twelve regions", 1, 96, 12},
        {"a count beyond the data", 40, 8, 1},
        {"a part region left over", 12, 20, 2},
    };
    std::vector<support::OffScaleRegion> regions;
    for (int32_t k = 0; k < 12; ++k) {
        regions.push_back({k, -k});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = reader_test::make_record();
        support::Image image;
        image.entries.push_back(support::off_scale("OffS", 1, regions));
        // All twelve regions are in the image; only the directory entry is rewritten to claim
        // another count and size.
        image.entries.back().count_field = c.count_field;
        image.entries.back().size_field = c.size_field;
        int32_t count = reader_test::load_image(image);
        get_ABI_OffScale_data<kOrder>(count, 1, f->offscale);
        EXPECT_EQ(f->offscale.colsize, c.colsize);
        // Region k stops at -k, so the last one, k = colsize - 1, stops at 1 - colsize: -11 for
        // twelve regions, -1 for two.
        EXPECT_EQ(f->offscale.data[0][c.colsize - 1].stop, 1 - c.colsize);
        EXPECT_EQ(f->offscale.data[0][c.colsize].start, 0);
    }
}

}  // namespace
