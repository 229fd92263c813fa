// SPDX-License-Identifier: MIT
// The tag lookup: the backward search (highest match wins, byte 0 counts as absent),
// the checks with their texts in their order, and the entry readers' field order.
#include "abif/tag_lookup.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "abif/reader_fixture.h"
#include "support/abif_builder.h"

namespace {

using namespace capsift;
using reader_test::LogCapture;

constexpr auto kOrder = std::endian::little;

std::vector<uint8_t> bytes_of(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct SearchCase {
    const char* what;
    std::string file;
    const char* key;
    int key_length;
    int16_t result;
    int64_t position;
};

TEST(GetPositionReverseOrder, FindsTheHighestMatch) {
    const SearchCase cases[] = {
        {"two occurrences", "..KEY.....KEY..", "KEY", 3, 0, 10},
        {"only at byte 0", "KEY............", "KEY", 3, 1, 0},
        {"at byte 0 and later", "KEY...KEY......", "KEY", 3, 0, 6},
        {"at the very end", "............KEY", "KEY", 3, 0, 12},
        {"cut by the end", ".............KE", "KEY", 3, 1, 0},
        {"last byte only", "Y.Y.Y.Y", "KEY", 3, 1, 0},
        {"overlapping", "..aaaa", "aaa", 3, 0, 3},
        {"dye count key", "..Dye#\x00\x00\x00\x01", "Dye#", 4, 0, 2},
        {"only the first key bytes count", "..Dye#", "Dye#XYZ", 4, 0, 2},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t count = reader_test::load_bytes(bytes_of(c.file));
        int64_t position = -1;
        EXPECT_EQ(get_position_reverse_order(count, c.key, c.key_length, position), c.result);
        EXPECT_EQ(position, c.position);
    }
}

TEST(GetPositionReverseOrder, LooksOnlyAtTheLoadedBytes) {
    reader_test::load_bytes(bytes_of("....KEY"));
    int64_t position = -1;
    EXPECT_EQ(get_position_reverse_order(6, "KEY", 3, position), 1);
    EXPECT_EQ(get_position_reverse_order(-3, "KEY", 3, position), 1);
}

TEST(SearchKeys, AreTheTagNameAndTheBigEndianNumber) {
    auto expected = support::key_bytes("DATA", 105);
    EXPECT_EQ(std::string(datarawpattern[4].text, KEY_LENGTH),
              std::string(expected.begin(), expected.end()));
    EXPECT_EQ(std::string(dyedatapattern.keys[first_dye_key(DYE_SMPL) + 4].text, KEY_LENGTH),
              std::string("SMPL\0\0\0\5", KEY_LENGTH));
    EXPECT_EQ(std::string(matchspecpattern[MACHSPEC_NLNE].text, 4), "NLNE");
    EXPECT_EQ(std::string(trackingpattern[TRACKING_EVENT_KEYS + 3].text, KEY_LENGTH),
              std::string("EVNT\0\0\0\4", KEY_LENGTH));
    EXPECT_STREQ(tags[dye_tag_index(DYE_SMPL)], "SMPL_PATTERN");
    EXPECT_STREQ(tags[TAG_MACHSPEC_FIRST + MACHSPEC_NLNE], "MACHSPEC_NLNE_PATTERN");
}

struct CheckCase {
    int64_t value;
    int32_t count;
    int32_t limit;
    int16_t pos_result;
    std::string pos_log;
    int16_t size_result;
};

const std::string kTooBig = "The size of RAW_PATTERN tag is too big.\n";
const std::string kInvalid = "The pointer is probably invalid in RAW_PATTERN.\n";

TEST(Checks, ReportTheirFindingsInOrder) {
    const CheckCase cases[] = {
        {29999, 40000, 30000, 0, "", 0},
        {30000, 40000, 30000, 1, kTooBig, 0},
        {-1, 40000, 30000, 1, kInvalid, 1},
        {INT32_MIN, 40000, 30000, 1, kInvalid, 1},
        {100, 100, 30000, 0, "", 0},
        {101, 100, 30000, 1, kInvalid, 1},
        {30000, 100, 30000, 1, kTooBig + kInvalid, 1},
        {INT64_C(0x7FFFFFFF) + 8, 100, 30000, 1, kTooBig + kInvalid, 1},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.value);
        {
            LogCapture log;
            EXPECT_EQ(check_pos(c.value, c.count, c.limit, TAG_RAW), c.pos_result);
            EXPECT_EQ(log.text(), c.pos_log);
            EXPECT_EQ(pos_accepted(c.value, c.count, c.limit), c.pos_result == 0);
        }
        LogCapture log;
        EXPECT_EQ(check_size(c.value, c.count, TAG_RAW), c.size_result);
        EXPECT_EQ(log.text(), c.size_result != 0 ? kInvalid : "");
    }
}

// A file of `file_size` bytes with one entry at byte 8 holding the given fields.
std::vector<uint8_t> file_with_entry(int64_t element_count, int64_t data_size, int64_t offset,
                                     size_t file_size, uint16_t type = support::kShortType) {
    std::vector<uint8_t> bytes = bytes_of("ABIF....");
    auto key = support::key_bytes("DATA", 1);
    bytes.insert(bytes.end(), key.begin(), key.end());
    support::put_be16(bytes, type);
    support::put_be16(bytes, 2);
    support::put_be32(bytes, static_cast<uint32_t>(element_count));
    support::put_be32(bytes, static_cast<uint32_t>(data_size));
    support::put_be32(bytes, static_cast<uint32_t>(offset));
    support::put_be32(bytes, 0);
    bytes.resize(file_size, 0);
    return bytes;
}

constexpr int64_t kEntry = 8;

struct ReaderCase {
    const char* what;
    int64_t element_count;
    int64_t data_size;
    int64_t offset;
    size_t file_size;
    int16_t result;
    std::string log;
    EntryFields stored;  // what the reader stored; -9 marks a field left as given
};

constexpr int32_t kUntouched = -9;

EntryFields untouched() {
    return {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
}

void expect_fields(const EntryFields& got, const EntryFields& want) {
    EXPECT_EQ(got.element_count, want.element_count);
    EXPECT_EQ(got.data_size, want.data_size);
    EXPECT_EQ(got.data_offset, want.data_offset);
    EXPECT_EQ(got.data_end, want.data_end);
    EXPECT_EQ(got.record_count, want.record_count);
}

TEST(GetPositions, ChecksEachFieldBeforeReadingTheNext) {
    const int32_t u = kUntouched;
    const ReaderCase cases[] = {
        {"accepted", 100, 200, 100, 40000, 0, "", {100, 200, 100, 300, u}},
        {"count at the limit minus one", 29999, 200, 100, 40000, 0, "", {29999, 200, 100, 300, u}},
        {"count at the limit", 30000, 200, 100, 40000, 1, kTooBig, {30000, u, u, u, u}},
        {"size of 30000 bytes", 15000, 30000, 100, 40000, 1, kTooBig, {15000, 30000, u, u, u}},
        {"negative size", 10, -2, 100, 40000, 1, kInvalid, {10, -2, u, u, u}},
        {"offset at the file size", 0, 0, 40000, 40000, 0, "", {0, 0, 40000, 40000, u}},
        {"offset one past the file size", 0, 0, 40001, 40000, 1, kInvalid, {0, 0, 40001, u, u}},
        {"end one past the file size", 2, 4, 39997, 40000, 1, kInvalid, {2, 4, 39997, 40001, u}},
        {"offset near the largest value",
         2,
         4,
         0x7FFFFFFE,
         40000,
         1,
         kInvalid,
         {2, 4, 0x7FFFFFFE, u, u}},
        {"count too big and beyond the file",
         30000,
         0,
         0,
         100,
         1,
         kTooBig + kInvalid,
         {30000, u, u, u, u}},
        {"file ends inside the entry", 0, 0, 0, kEntry + 14, 0, "", {0, 0, 0, 0, u}},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t count = reader_test::load_bytes(
            file_with_entry(c.element_count, c.data_size, c.offset, c.file_size));
        LogCapture log;
        EntryFields f = untouched();
        EXPECT_EQ(get_positions<kOrder>(f, kEntry, count, MAX_DATA_LENGTH, TAG_RAW), c.result);
        EXPECT_EQ(log.text(), c.log);
        expect_fields(f, c.stored);
    }
}

TEST(GetSimplePositions, NeverLooksAtTheDataEnd) {
    int32_t count = reader_test::load_bytes(file_with_entry(2, 4, 39999, 40000));
    LogCapture log;
    EntryFields f = untouched();
    EXPECT_EQ(get_simple_positions<kOrder>(f, kEntry, count, 20, TAG_RAW), 0);
    expect_fields(f, {2, 4, 39999, kUntouched, kUntouched});
    EXPECT_EQ(log.text(), "");
}

const std::string kPeakTooBig = "The size of PEAK_PATTERN tag is too big.\n";

TEST(GetPeakPositions, BoundsTheRecordCountNotTheSize) {
    const int32_t u = kUntouched;
    const ReaderCase cases[] = {
        {"ten records", 10, 960, 100, 400000, 0, "", {10, 960, 100, u, 10}},
        {"remainder dropped", 10, 1000, 100, 400000, 0, "", {10, 1000, 100, u, 10}},
        {"2999 records", 2999, 287904, 100, 400000, 0, "", {2999, 287904, 100, u, 2999}},
        {"3000 records",
         3000 - 1,
         288000,
         100,
         400000,
         1,
         kPeakTooBig,
         {2999, 288000, 100, u, 3000}},
        {"count at the limit, small size",
         3000,
         96,
         100,
         400000,
         1,
         kPeakTooBig,
         {3000, u, u, u, u}},
        {"no whole record", 0, 95, 100, 400000, 0, "", {0, 95, 100, u, 0}},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t count = reader_test::load_bytes(
            file_with_entry(c.element_count, c.data_size, c.offset, c.file_size));
        LogCapture log;
        EntryFields f = untouched();
        EXPECT_EQ(get_peak_positions<kOrder>(f, kEntry, count, PEAK_DATA_LENGTH, TAG_PEAK),
                  c.result);
        EXPECT_EQ(log.text(), c.log);
        expect_fields(f, c.stored);
    }
}

TEST(GetDyePositions, DataInTheEntryEndsTheReader) {
    const int32_t u = kUntouched;
    const std::string too_big = "The size of DyeN_PATTERN tag is too big.\n";
    const std::string invalid = "The pointer is probably invalid in DyeN_PATTERN.\n";
    const ReaderCase cases[] = {
        {"four bytes held in the entry", 4, 4, -1, 1000, 0, "", {4, 4, u, u, u}},
        {"text at an offset", 10, 10, 500, 1000, 0, "", {10, 10, 500, 510, u}},
        {"negative size", 1, -1, 0, 1000, 1, invalid, {1, -1, u, u, u}},
        {"size at the bound", 1, 65, 500, 1000, 1, too_big, {1, 65, u, u, u}},
        {"end past the file", 10, 10, 995, 1000, 1, invalid, {10, 10, 995, 1005, u}},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t count = reader_test::load_bytes(
            file_with_entry(c.element_count, c.data_size, c.offset, c.file_size));
        LogCapture log;
        EntryFields f = untouched();
        EXPECT_EQ(get_dye_positions<kOrder>(f, kEntry, count, 65, dye_tag_index(DYE_DYEN)),
                  c.result);
        EXPECT_EQ(log.text(), c.log);
        expect_fields(f, c.stored);
    }
}

TEST(SearchEntry, ReportsAMissingKeyByItsName) {
    int32_t count = reader_test::load_bytes(file_with_entry(1, 2, 3, 100));
    LogCapture log;
    int64_t entry = -1;
    EXPECT_EQ(search_entry(count, datarawpattern[0], TAG_RAW, entry), 0);
    EXPECT_EQ(entry, kEntry);
    EXPECT_EQ(search_entry(count, datarawpattern[1], TAG_RAW, entry), 1);
    EXPECT_EQ(log.text(), "Couldn't find the RAW_PATTERN tag.\n");
}

// The types that the ABIF format leaves unassigned (20 to 1023) hold encoded data:
// refused once found, whatever the decoder; the assigned ones and the user types pass.
TEST(SearchEntry, RefusesEntriesOfUnassignedElementTypes) {
    const std::string unreadable =
        "The data of RAW_PATTERN tag is in a form that cannot be read.\n";
    struct Case {
        uint16_t type;
        int16_t result;
    };
    const Case cases[] = {{0, 0},  {1, 0},    {19, 0},   {20, 1},     {28, 1},
                          {34, 1}, {1023, 1}, {1024, 0}, {0x8000, 0}, {0xFFFF, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        int32_t count = reader_test::load_bytes(file_with_entry(1, 2, 3, 100, c.type));
        LogCapture log;
        int64_t entry = -1;
        EXPECT_EQ(search_entry(count, datarawpattern[0], TAG_RAW, entry), c.result);
        EXPECT_EQ(log.text(), c.result != 0 ? unreadable : "");
    }
}

}  // namespace
