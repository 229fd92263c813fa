// SPDX-License-Identifier: MIT
// The per-dye decoders: which dyes are read, the numbers taken from the data field,
// the byte arrays without their first byte and their one column count, the texts
// with their width bounds, and the CCDF pair behind an offset that must lie within
// the file.
#include "abif/dye_decoders.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "abif/reader_fixture.h"

namespace {

using namespace capsift;
using reader_test::LogCapture;
using reader_test::with_count;
using reader_test::with_size;

// Small sample images are built in memory, loaded into the shared input buffer and run through the
// per-dye decoders, and what lands in a fresh record is compared together with the logged text.
// The count that load_image returns goes to the decoder as the bound of its reads, so loading has
// to come first. Where a refusal must be told from a stored value, the record is filled with
// marker values beforehand. Every decoder is instantiated for a little-endian host, which turns
// the file's big-endian numbers round.
constexpr auto kOrder = std::endian::little;

// The number of dyes passed in decides which entries are looked up. With 3 dyes, AOFF 1 and 3 are
// stored, the missing AOFF 2 leaves 0 and logs one line, and AOFF 4 is never taken although the
// file has it.
TEST(GetAbiDyeDataNumbers, TakeTheDataFieldOfTheDyesOfTheSample) {
    auto f = reader_test::make_record();
    support::Image image;
    image.entries.push_back(support::long_value("AOFF", 1, -70000));
    image.entries.push_back(support::long_value("AOFF", 3, 7));
    image.entries.push_back(support::long_value("AOFF", 4, 9));  // dye 4 is not in the sample
    image.entries.push_back(support::short_value("PK_#", 1, -2));
    image.entries.push_back(support::long_value("PK_#", 2, 0x00050006));
    int32_t count = reader_test::load_image(image);
    LogCapture log;
    get_ABI_Dye_data_numbers_long<kOrder>(count, 3, DYE_AOFF, f->dye_aoff);
    get_ABI_Dye_data_numbers_short<kOrder>(count, 2, DYE_PK, f->dye_pk);
    // This one line is for AOFF 2. Both PK_# entries exist, so the second call adds nothing.
    EXPECT_EQ(log.text(), "Couldn't find the AOFF_PATTERN tag.\n");
    const int32_t aoff[] = {-70000, 0, 7, 0, 0};
    for (int d = 0; d < 5; ++d) {
        EXPECT_EQ(f->dye_aoff.data[d], aoff[d]) << d;
    }
    EXPECT_EQ(f->dye_pk.data[0], -2);
    // The field holds 00 05 00 06 in file order, so a short taken from its start is 5 and not 6.
    EXPECT_EQ(f->dye_pk.data[1], 5);  // the first two bytes of the field
}

// Ten bytes give nine values, 2 to 10, because the first byte is dropped. The column count is one
// number for all dyes and still includes the dropped byte: dye 1 has 10 bytes and dye 2 has 6, and
// 6 remains because dye 2 is read last. A reader of row 0 can't take its length from colsize.
TEST(GetAbiDyeSdicDataByteArray, SkipsTheFirstByteAndKeepsTheLastSize) {
    auto f = reader_test::make_record();
    support::Image image;
    image.entries.push_back(support::byte_array("SdIC", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    image.entries.push_back(support::byte_array("SdIC", 2, {11, 12, 13, 14, 15, 16}));
    int32_t count = reader_test::load_image(image);
    get_ABI_Dye_sdic_data_byte_array<kOrder>(count, 2, f->dye_sdic);
    EXPECT_EQ(f->dye_sdic.colsize, 6);
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(f->dye_sdic.data[0][c], c + 2) << c;
    }
    EXPECT_EQ(f->dye_sdic.data[0][9], 0);
    EXPECT_EQ(f->dye_sdic.data[1][0], 12);
    EXPECT_EQ(f->dye_sdic.data[1][4], 16);
    EXPECT_EQ(f->dye_sdic.data[1][5], 0);
}

// The limit itself is refused: 499 bytes pass and 500 do not. A refusal leaves both the column
// count and the row as they were.
TEST(GetAbiDyeSdcsDataByteArray, RefusesArraysOfTheLimit) {
    struct Case {
        size_t bytes;
        int32_t colsize;
        const char* log;
    };
    const Case cases[] = {
        {499, 499, ""},
        {500, 17, "The size of SdCs_PATTERN tag is too big.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto f = reader_test::make_record();
        // A marker that neither case could store as a size, so that 17 afterwards proves the count
        // was not written.
        f->dye_sdcs.colsize = 17;
        support::Image image;
        image.entries.push_back(support::byte_array("SdCs", 1, std::vector<uint8_t>(c.bytes, 7)));
        int32_t count = reader_test::load_image(image);
        LogCapture log;
        get_ABI_Dye_sdcs_data_byte_array<kOrder>(count, 1, f->dye_sdcs);
        EXPECT_EQ(log.text(), c.log);
        EXPECT_EQ(f->dye_sdcs.colsize, c.colsize);
        // Of 499 bytes, 498 remain without the first, so index 497 is the last one filled and 498
        // must still be zero.
        EXPECT_EQ(f->dye_sdcs.data[0][497], c.colsize == 499 ? 7 : 0);
        EXPECT_EQ(f->dye_sdcs.data[0][498], 0);
    }
}

// One DyeN or SdSM entry and the text expected in row 0 afterwards. A stored value of "old" means
// that the decoder left the row alone, while an empty one means that it cleared it.
struct TextCase {
    const char* what;
    DyeKeyRow row;
    support::Entry entry;
    std::string stored;
    std::string log;
};

// Returns a reference into the record, so the decoder writes where the test looks. Any row other
// than DYE_SDSM gets the DyeN matrix.
ClosedMatrix<char>& texts_of(Fsa& f, DyeKeyRow row) {
    return row == DYE_SDSM ? f.dye_sdsm : f.dye_dyen;
}

// The width has to hold the closing zero too: "Recp" fits a five-byte row and "Recpt" does not.
// For DyeN the length byte counts towards the size, so 63 characters make 64 bytes and pass, and
// 64 make 65 and are refused. A negative size passes the width check but fails the pointer check,
// which empties the text. A size of 3000 fails both, logs both lines in that order and keeps the
// old text.
TEST(GetAbiDyeDataString, HonoursWidthLengthByteAndWhereTheTextLies) {
    const std::string sdsm_too_big = "The size of SdSM_PATTERN tag is too big.\n";
    const std::string dyen_too_big = "The size of DyeN_PATTERN tag is too big.\n";
    const std::string dyen_invalid = "The pointer is probably invalid in DyeN_PATTERN.\n";
    const TextCase cases[] = {
        {"four characters in the entry", DYE_SDSM, support::char_array("SdSM", 1, "Recp"), "Recp",
         ""},
        {"five bytes for a five-byte row", DYE_SDSM, support::char_array("SdSM", 1, "Recpt"), "old",
         sdsm_too_big},
        {"length byte in the entry", DYE_DYEN, support::p_string("DyeN", 1, "PET"), "PET", ""},
        {"zero-ended text at an offset", DYE_DYEN, support::c_string("DyeN", 1, "6-FAM"), "6-FAM",
         ""},
        {"bytes copied unchanged", DYE_DYEN, support::char_array("DyeN", 1, "A\xAA\xE9Z"),
         "A\xAA\xE9Z", ""},
        {"63 characters with their length byte", DYE_DYEN,
         support::p_string("DyeN", 1, std::string(63, 'x')), std::string(63, 'x'), ""},
        {"64 characters with their length byte", DYE_DYEN,
         support::p_string("DyeN", 1, std::string(64, 'x')), "old", dyen_too_big},
        {"negative size in the entry", DYE_DYEN,
         with_size(support::char_array("DyeN", 1, "LIZ"), -1), "", dyen_invalid},
        {"refused element count", DYE_DYEN, with_count(support::char_array("DyeN", 1, "LIZ"), 65),
         "old", dyen_too_big},
        {"size beyond the bound and the file", DYE_DYEN,
         with_size(support::c_string("DyeN", 1, "6-FAM"), 3000), "old",
         dyen_too_big + dyen_invalid},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = reader_test::make_record();
        ClosedMatrix<char>& texts = texts_of(*f, c.row);
        // Without this marker a refused text and an emptied one would look the same.
        std::strcpy(texts.data[0], "old");
        support::Image image;
        image.entries.push_back(c.entry);
        int32_t count = reader_test::load_image(image);
        LogCapture log;
        get_ABI_Dye_data_string<kOrder>(count, 1, c.row, texts);
        EXPECT_EQ(log.text(), c.log);
        EXPECT_EQ(std::string(texts.data[0]), c.stored);
    }
}

// The offset to try and the pair expected from it. An empty offset keeps the one the builder sets,
// and 11 and 22 stand for a pair that was not touched.
struct CcdfCase {
    const char* what;
    std::optional<int64_t> offset;  // the data field; relative to the file size when `from_end`
    bool from_end;
    int16_t first;
    int16_t second;
    std::string log;
};

// Only the start of the pair is checked, and the file size itself still counts as inside. Bytes
// beyond the end read as zero, so a pair at the file size gives 0 and 0, and one at the last byte
// gives 0x0700 and 0.
TEST(GetAbiDyeDataNumbersDoubleShort, ThePairMustStartWithinTheFile) {
    const std::string invalid = "The pointer is probably invalid in CCDF_PATTERN.\n";
    const CcdfCase cases[] = {
        {"pair at its block", std::nullopt, false, -300, 400, ""},
        {"at the file size", 0, true, 0, 0, ""},
        {"last byte of the file", -1, true, 0x0700, 0, ""},
        {"one past the file size", 1, true, 11, 22, invalid},
        {"largest offset", INT32_MAX, false, 11, 22, invalid},
        {"negative offset", INT32_MIN, false, 11, 22, invalid},
    };
    for (const CcdfCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = reader_test::make_record();
        f->dye_ccdf.data[0][0] = 11;
        f->dye_ccdf.data[0][1] = 22;
        support::Image image;
        image.entries.push_back(support::ccdf_pair("CCDF", 1, -300, 400));
        // Gives the file a known last byte, which becomes the high byte of the first number in the
        // case at offset -1.
        image.trailer = {0x07};
        // The size must be known before the offset can be set relative to it. This holds because
        // replacing the offset field does not change the length of the image built again below.
        int64_t size = static_cast<int64_t>(support::build(image).size());
        if (c.offset) {
            image.entries[0].offset_field = c.from_end ? size + *c.offset : *c.offset;
        }
        int32_t count = reader_test::load_image(image);
        LogCapture log;
        get_ABI_Dye_data_numbers_double_short<kOrder>(count, 1, DYE_CCDF, f->dye_ccdf);
        EXPECT_EQ(log.text(), c.log);
        EXPECT_EQ(f->dye_ccdf.data[0][0], c.first);
        EXPECT_EQ(f->dye_ccdf.data[0][1], c.second);
    }
}

}  // namespace
