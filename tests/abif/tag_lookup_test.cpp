// SPDX-License-Identifier: MIT
// The tag lookup: the backward search (highest match wins, byte 0 counts as absent),
// the checks with their texts in their order, the entry readers' field order, and the
// loop of the per-dye decoders.
#include "abif/tag_lookup.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdlib>
#include <string>
#include <vector>

#include "abif/dye_decoders.h"
#include "abif/peak_stat_decoders.h"
#include "abif/reader_fixture.h"
#include "support/abif_builder.h"

namespace {

using namespace capsift;
using reader_test::LogCapture;

// The byte order given to each reader template here. The entries themselves are written with their
// high byte first by the builder, so the little-endian readers have to swap every field.
constexpr auto kOrder = std::endian::little;

std::vector<uint8_t> bytes_of(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct SearchCase {
    const char* what;
    std::string file;
    const char* key;
    int key_length;
    // 0 means found and 1 means absent, the same sense as in the checks and readers below.
    int16_t result;
    int64_t position;
};

TEST(GetPositionReverseOrder, FindsTheHighestMatch) {
    // When nothing matches, the position is expected to be 0, not the -1 put in beforehand, so the
    // result alone tells a failed search from a position. In "..aaaa" the key "aaa" matches at 2
    // and at 3, and the overlapping match at 3 wins. A key cut by the end of the file is no match,
    // and bytes of the key beyond the given length play no part.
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
    // The file has 7 bytes and the key fills bytes 4 to 6. A count of 6 hides the final Y, so the
    // key is absent although its bytes are in the buffer. A negative count must end the search as
    // absent too.
    EXPECT_EQ(get_position_reverse_order(6, "KEY", 3, position), 1);
    EXPECT_EQ(get_position_reverse_order(-3, "KEY", 3, position), 1);
}

struct CheckCase {
    // Wider than the 32-bit fields of an entry, so that a sum such as 0x7FFFFFFF + 8 reaches the
    // checks without wrapping.
    int64_t value;
    int32_t count;
    int32_t limit;
    int16_t pos_result;
    std::string pos_log;
    // The result of check_size, which takes no limit: 30000 in a file of 40000 bytes fails
    // check_pos but passes here.
    int16_t size_result;
};

const std::string kTooBig = "The size of RAW_PATTERN tag is too big.\n";
const std::string kInvalid = "The pointer is probably invalid in RAW_PATTERN.\n";

TEST(Checks, ReportTheirFindingsInOrder) {
    // A value must be below the limit, but it may equal the byte count: 100 of 100 passes and 101
    // does not. The two findings are independent, so 30000 against a count of 100 logs both texts,
    // the size first, while the result stays 1.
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
            // The inner block ends this capture before the next begins, so that each check is
            // compared with its own messages only.
            LogCapture log;
            EXPECT_EQ(check_pos(c.value, c.count, c.limit, TAG_RAW), c.pos_result);
            EXPECT_EQ(log.text(), c.pos_log);
            // pos_accepted answers the same question as a bool and must agree with check_pos for
            // every row.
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
    // Eight bytes stand before the entry, because the search takes a key at byte 0 as absent.
    std::vector<uint8_t> bytes = bytes_of("ABIF....");
    auto key = support::key_bytes("DATA", 1);
    bytes.insert(bytes.end(), key.begin(), key.end());
    support::put_be16(bytes, type);
    support::put_be16(bytes, 2);
    support::put_be32(bytes, static_cast<uint32_t>(element_count));
    // The cast keeps the bit pattern, so a size of -2 is stored as 0xFFFFFFFE and read back as -2
    // by the signed field.
    support::put_be32(bytes, static_cast<uint32_t>(data_size));
    support::put_be32(bytes, static_cast<uint32_t>(offset));
    support::put_be32(bytes, 0);
    // Pads with zeros up to the wanted size, or cuts the entry when the size is below its end at
    // byte 36.
    bytes.resize(file_size, 0);
    return bytes;
}

// Where file_with_entry puts its entry, right after the eight leading bytes.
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

// No case writes -9 into an entry, so a field that still holds it was not stored by the reader.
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
    // Each field is stored first and checked next, and the first refusal ends the reader: the
    // refused value is in the result while the later fields keep -9. The data size is held to the
    // same limit as the count, so 15000 elements of 30000 bytes fail on the size. An offset equal
    // to the file size passes when the size is 0. With 39997 + 4 = 40001, the end is stored and
    // then refused. An offset of 0x7FFFFFFE is refused before the end is formed, a sum that would
    // not fit in 32 bits.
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
    // The data would end at 39999 + 4 = 40003, beyond the 40000 bytes. The reader still accepts
    // the entry, since it checks the offset alone and leaves data_end unset, so a caller has to
    // bound its own reads.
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
    // The record count is the data size divided by 96, rounded down: 1000 / 96 gives 10 and 95 /
    // 96 gives 0, which is accepted. The limit of 3000 holds for the element count and for the
    // record count, but not for the size in bytes: 287904 bytes pass as 2999 records, and 288000
    // fail as 3000 although the element count is only 2999. The element count is checked first, so
    // 3000 there stops the reader before the size is read.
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
    // Data of at most four bytes lies in the entry's own offset field. For a size of 4 the reader
    // therefore succeeds without storing an offset or an end, and the -1 in that field is not
    // judged. A negative size is refused and not taken for such short data. The bound is
    // exclusive: with 65 given, a size of 65 is too big.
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
        // The limit of 65 bounds the text's size in bytes, and the tag index selects the name used
        // in the messages.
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
    // The file holds only DATA 1, which the first pattern finds. That call must log nothing, as
    // the text compared at the end covers both calls.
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
    // The values sit on both sides of each border: 19 and 20, 1023 and 1024. A refused entry gives
    // the same result 1 as a missing key, so only the message tells the two apart.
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

// The per-dye decoders share one loop over the dyes. A case builds the entry of dye
// number n (1 to 5) marked with n, and reads back the mark that each of the five rows
// of its container holds after decoding, 0 for a row left empty.
struct PerDyeCase {
    const char* decoder;
    const char* tag;  // the name in the message of a missing entry
    // Plain function pointers are enough, since the lambdas in the table capture nothing.
    support::Entry (*entry)(int32_t n);
    std::array<int32_t, 5> (*decode)(int32_t count, int32_t colorn);
};

TEST(ForEachFoundEntry, TheDecodersReadOnlyTheDyesOfTheSampleAndGoPastAMissingOne) {
    const PerDyeCase cases[] = {
        {"peaks", "PEAK_PATTERN",
         [](int32_t n) {
             support::PeakRecord peak;
             peak.position = n;
             return support::peak_table("PEAK", n, {peak});
         },
         [](int32_t count, int32_t colorn) {
             auto f = reader_test::make_record();
             get_ABI_peaks<kOrder>(count, colorn, f->abi_peaks);
             std::array<int32_t, 5> marks{};
             for (std::size_t d = 0; d < marks.size(); ++d) {
                 // An empty row is recognised by its size, so its first record is not consulted
                 // and the mark is 0.
                 marks[d] = f->abi_peaks.sizes[d] > 0 ? f->abi_peaks.data[d][0].position : 0;
             }
             return marks;
         }},
        {"statistics", "STAT_PATTERN",
         [](int32_t n) {
             support::StatRecord stat;
             stat.numMatchedPks = static_cast<int16_t>(n);
             return support::stat_entry("STAT", n, stat);
         },
         [](int32_t count, int32_t colorn) {
             // The records start zeroed, so a dye that the decoder passes over reads back as mark
             // 0.
             StatData records[5]{};
             ClosedVector<StatData> stat{records, 5, 0};
             get_ABI_stat<kOrder>(count, colorn, stat);
             std::array<int32_t, 5> marks{};
             for (std::size_t d = 0; d < marks.size(); ++d) {
                 marks[d] = records[d].numMatchedPks;
             }
             return marks;
         }},
        {"dye texts", "SMPL_PATTERN",
         [](int32_t n) { return support::p_string("SMPL", n, std::to_string(n)); },
         [](int32_t count, int32_t colorn) {
             auto f = reader_test::make_record();
             get_ABI_Dye_data_string<kOrder>(count, colorn, DYE_SMPL, f->dye_smpl);
             std::array<int32_t, 5> marks{};
             for (std::size_t d = 0; d < marks.size(); ++d) {
                 // atoi gives 0 for an empty text, which serves as the mark of a row left empty.
                 marks[d] = std::atoi(f->dye_smpl.data[d]);
             }
             return marks;
         }},
    };
    for (const PerDyeCase& c : cases) {
        SCOPED_TRACE(c.decoder);
        support::Image image;
        for (int32_t n = 1; n <= 5; ++n) {
            // Dye 2 has no entry, while dye 5 has one although only four dyes are asked for below.
            if (n != 2) {
                image.entries.push_back(c.entry(n));
            }
        }
        int32_t count = reader_test::load_image(image);
        LogCapture log;
        // Marks 3 and 4 show that the loop goes on after the missing dye 2, and the final 0 that
        // the entry of dye 5 is not read when the sample has four dyes. The single message comes
        // from dye 2.
        EXPECT_EQ(c.decode(count, 4), (std::array<int32_t, 5>{1, 0, 3, 4, 0}));
        EXPECT_EQ(log.text(), std::string("Couldn't find the ") + c.tag + " tag.\n");
    }
}

}  // namespace
