// SPDX-License-Identifier: MIT
// The read sequence as the pipeline runs it: a whole sample file loaded, decoded and
// cleared from the input buffer; the run log of a sample with missing and refused
// entries, in reading order; the dye count rules; load failures; the variant of the
// other host order; and two samples in a row, of which the second shows nothing of
// the first.
#include "abif/read_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "abif/reader_fixture.h"
#include "support/sample_generator.h"

namespace {

using namespace capsift;
using reader_test::LogCapture;

const std::string kColorTooLarge =
    "The number of color (Dye#) is too large. The MAX_COLOR_NUMBER constant is 5.\n";

// Writes the image as the current sample of `f` and runs the little-endian-host
// sequence, as the pipeline does on this host.
int16_t read_sample(Fsa& f, const capsift_test::TempDir& dir, const support::Image& image) {
    reader_test::set_sample_file(f, dir.path() / "sample.fsa", support::build(image));
    return read_information_from_ABI_file_LITTLE_ENDIAN(f);
}

// Whether every byte of the input buffer beyond the loaded file is zero.
bool zero_beyond_the_file(const Fsa& f) {
    return std::all_of(buf + f.filenames.inputbytenumber, buf + MAX_INPUT_BYTE_NUMBER,
                       [](uint8_t b) { return b == 0; });
}

void erase_entry(support::Image& image, const char* name, int32_t number) {
    support::Entry* entry = support::find_entry(image, name, number);
    ASSERT_NE(entry, nullptr) << name << " " << number;
    image.entries.erase(image.entries.begin() + (entry - image.entries.data()));
}

support::Image generated(int dye_count, int scans) {
    support::SampleOptions options;
    options.dye_count = dye_count;
    options.scan_count = scans;
    options.sample_name = "K0042-07";
    return support::sample_image(options);
}

TEST(ReadInformationFromAbiFile, DecodesACompleteSampleWithZerosBeyondIt) {
    capsift_test::TempDir dir;
    auto f = reader_test::make_record();
    LogCapture log;
    ASSERT_EQ(read_sample(*f, dir, generated(5, 1200)), 0);
    EXPECT_EQ(log.text(), "");
    EXPECT_TRUE(zero_beyond_the_file(*f));
    EXPECT_EQ(f->colorn, 5);
    for (const ClosedMatrix<int16_t>* trace : {&f->raw_data, &f->analysed_data}) {
        EXPECT_EQ(trace->rowsize, 5);
        EXPECT_EQ(trace->colsize, 1200);
    }
    EXPECT_EQ(f->capillary_data.rowsize, 4);
    EXPECT_GT(f->capillary_data.colsize, 0);
    EXPECT_EQ(f->abi_peaks.colorn, 5);
    EXPECT_GT(f->abi_peaks.sizes[4], 0);
    EXPECT_EQ(f->stat.size, 5);
    EXPECT_EQ(f->offscale.rowsize, 5);
    EXPECT_EQ(f->scanrate.size, 1);
    EXPECT_EQ(f->dye_sdic.rowsize, 5);
    EXPECT_EQ(f->dye_sdic.colsize, 192);
    EXPECT_EQ(f->dye_ccdf.rowsize, 5);
    EXPECT_EQ(f->dye_ccdf.colsize, 2);
    EXPECT_EQ(f->dye_ccdf.data[4][0], 104);
    for (const ClosedVector<int16_t>* v : {&f->dye_pk, &f->dye_sdok, &f->dye_sdnm}) {
        EXPECT_EQ(v->size, 5);
    }
    EXPECT_EQ(f->dye_aoff.size, 5);
    EXPECT_EQ(f->dye_dyen.rowsize, 5);
    EXPECT_EQ(f->dye_dyen.colsize, 0);
    EXPECT_STREQ(f->dye_sdsm.data[4], "Recp");
    EXPECT_STREQ(f->dye_smpl.data[0], "K0042-07");
    EXPECT_STREQ(f->dye_smpl.data[1], "K0042-07");  // zero-ended rather than length-prefixed
    EXPECT_STREQ(f->machspec.MODL, "3100");
    EXPECT_STREQ(f->machspec.MCHN, "3100-1465-027");
    EXPECT_EQ(f->tracking.events[0].date.year, 2003);
}

TEST(ReadInformationFromAbiFile, LogsMissingAndRefusedEntriesInReadingOrder) {
    support::Image image = generated(4, 800);
    erase_entry(image, "DATA", 10);                             // analysed dye 2
    support::find_entry(image, "PEAK", 3)->count_field = 3000;  // too many peaks
    erase_entry(image, "STAT", 2);                              // and its reset date
    support::find_entry(image, "OffS", 4)->offset_field = -1;   // not in the file
    *support::find_entry(image, "DyeN", 2) = support::p_string("DyeN", 2, "PAT");
    erase_entry(image, "SMPL", 3);
    erase_entry(image, "RUND", 2);
    *support::find_entry(image, "MODL", 1) = support::p_string("MODL", 1, "3100");
    erase_entry(image, "DATA", 6);  // a capillary channel
    capsift_test::TempDir dir;
    auto f = reader_test::make_record();
    LogCapture log;
    ASSERT_EQ(read_sample(*f, dir, image), 0);
    EXPECT_EQ(log.text(),
              "Couldn't find the ANAL_PATTERN tag.\n"
              "The size of PEAK_PATTERN tag is too big.\n"
              "Couldn't find the STAT_PATTERN tag.\n"
              "Vetrules: STAT Anal. DATE is invalid.\n"
              "The pointer is probably invalid in OffS_PATTERN.\n"
              "Vetrules: The 'PAT' should be 'PET'.\n"
              "Couldn't find the SMPL_PATTERN tag.\n"
              "Couldn't find the RUND_PATTERN tag.\n"
              "The size of MACHSPEC_MODL_PATTERN tag is too big.\n"
              "Couldn't find the MACHOPCOND_PATTERN tag.\n");
    // The sample is still decoded around what is missing.
    EXPECT_EQ(f->raw_data.colsize, 800);
    EXPECT_EQ(f->analysed_data.colsize, 0);
    EXPECT_EQ(f->analysed_data.rowsize, 4);
    EXPECT_EQ(f->abi_peaks.sizes[2], 0);
    EXPECT_GT(f->abi_peaks.sizes[3], 0);
    EXPECT_EQ(f->tracking.events[1].date.year, f->tracking.events[0].date.year);
    EXPECT_STREQ(f->machspec.MODL, "");
    EXPECT_TRUE(zero_beyond_the_file(*f));
}

int32_t occurrences(const std::string& text, const std::string& line) {
    int32_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        ++n;
    }
    return n;
}

// "D1" for the first dye. The number is appended: GCC 12 at -O2 and above reports a false
// -Wrestrict when a one-character literal is put before a temporary string.
std::string dye_name(int d) {
    return std::string("D").append(std::to_string(d + 1));
}

// Traces and dye names for five dyes, and the Dye# entry when given.
support::Image five_dye_entries(std::optional<int16_t> dye_count) {
    support::Image image;
    const int numbers[] = {1, 2, 3, 4, 105};
    for (int d = 0; d < 5; ++d) {
        image.entries.push_back(support::short_array("DATA", numbers[d], {int16_t(d + 1), 9}));
        image.entries.back().storage = support::Storage::at_offset;
        image.entries.push_back(support::p_string("DyeN", d + 1, dye_name(d)));
    }
    if (dye_count) {
        image.entries.push_back(support::short_value("Dye#", 1, *dye_count));
    }
    return image;
}

TEST(ReadInformationFromAbiFile, DyeCountRules) {
    struct Case {
        const char* what;
        std::optional<int16_t> dye_count;
        int32_t colorn;  // after the sequence; also every per-dye count
        bool reported;   // the count is refused in the run log
    };
    const Case cases[] = {
        {"five dyes", 5, 5, false},
        {"no dyes", 0, 0, false},
        // Reported, then the first five dyes are decoded rather than thrown away.
        {"six dyes", 6, 5, true},
        {"largest count", INT16_MAX, 5, true},
        // Reported, and no per-dye entry is read.
        {"negative count", -1, -1, true},
        {"no Dye# entry", std::nullopt, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capsift_test::TempDir dir;
        auto f = reader_test::make_record();
        LogCapture log;
        ASSERT_EQ(read_sample(*f, dir, five_dye_entries(c.dye_count)), 0);
        const std::string text = log.text();
        EXPECT_EQ(text.find(kColorTooLarge) != std::string::npos, c.reported);
        EXPECT_EQ(text.find("Couldn't find the Dye# tag.\n") == 0, !c.dye_count.has_value());
        // Per-dye entries are looked for only for dyes 1 to colorn.
        EXPECT_EQ(occurrences(text, "Couldn't find the PEAK_PATTERN tag.\n"),
                  c.colorn > 0 ? c.colorn : 0);
        EXPECT_EQ(f->colorn, c.colorn);
        for (int32_t counted : {f->raw_data.rowsize, f->dye_dyen.rowsize, f->stat.size,
                                f->dye_aoff.size, f->abi_peaks.colorn}) {
            EXPECT_EQ(counted, c.colorn);
        }
        for (int d = 0; d < 5; ++d) {
            bool read = d < c.colorn;
            EXPECT_EQ(f->raw_data.data[d][0], read ? d + 1 : 0) << d;
            EXPECT_EQ(std::string(f->dye_dyen.data[d]), read ? dye_name(d) : "") << d;
        }
        EXPECT_EQ(f->raw_data.colsize, c.colorn > 0 ? 2 : 0);
        inic_filled_Fsa(*f);  // the reset copes with every count left behind
    }
}

TEST(ReadInformationFromAbiFile, RefusedLoadsDecodeNothing) {
    capsift_test::TempDir dir;
    auto f = reader_test::make_record();
    f->colorn = 2;
    {
        std::snprintf(f->filenames.input_filename, sizeof f->filenames.input_filename, "%s",
                      (dir.path() / "missing.fsa").c_str());
        LogCapture log;
        EXPECT_EQ(read_information_from_ABI_file_LITTLE_ENDIAN(*f), 1);
        EXPECT_EQ(log.text(),
                  std::string("Cannot open ") + f->filenames.input_filename + " input file.\n");
    }
    support::Image not_abif = generated(4, 100);
    not_abif.patches.push_back({0, {'a', 'b', 'i', 'f', 0}});
    LogCapture log;
    EXPECT_EQ(read_sample(*f, dir, not_abif), 3);
    EXPECT_EQ(log.text(), "Couldn't find the ABIF tag.\n");
    EXPECT_EQ(f->colorn, 2);
    EXPECT_EQ(f->raw_data.rowsize, 0);
    EXPECT_EQ(f->raw_data.data[0][0], 0);
}

TEST(ReadInformationFromAbiFile, TheOtherHostOrderCopiesBytesInFileOrder) {
    if constexpr (std::endian::native != std::endian::little) {
        GTEST_SKIP() << "written for a little-endian host";
    }
    capsift_test::TempDir dir;
    auto f = reader_test::make_record();
    support::Image image = five_dye_entries(int16_t{1});
    image.entries.push_back(support::long_value("InSc", 1, 1));
    reader_test::set_sample_file(*f, dir.path() / "sample.fsa", support::build(image));
    LogCapture log;
    // Copied in file order, Dye# 1 reads 256 on this host: refused, and the count is
    // held to five; every entry field reads swapped too, and nothing goes astray.
    ASSERT_EQ(read_information_from_ABI_file_BIG_ENDIAN(*f), 0);
    EXPECT_EQ(log.text().find(kColorTooLarge), 0u);
    EXPECT_EQ(f->colorn, 5);
    EXPECT_EQ(f->machspec.InSc, 0x01000000);
    EXPECT_TRUE(zero_beyond_the_file(*f));
}

// A one-dye sample whose traces hold more values than their element counts, with
// texts, scan rate and off-scale regions.
support::Image first_sample() {
    support::Image image;
    image.entries.push_back(support::short_value("Dye#", 1, 1));
    for (int number : {1, 9}) {
        image.entries.push_back(support::short_array("DATA", number, {1, 2, 3, 4, 5, 6, 7, 8}));
        image.entries.back().count_field = 3;
    }
    image.entries.push_back(support::short_array("DATA", 5, {1, 2, 3, 4, 5, 6}));
    image.entries.back().count_field = 2;
    image.entries.push_back(support::char_array("SdSM", 1, "Recp"));
    image.entries.push_back(support::p_string("DyeN", 1, "6-FAM"));
    image.entries.push_back(support::p_string("DyeS", 1, "Any4Dye"));
    image.entries.push_back(support::c_string("DyeZ", 1, "540"));
    image.entries.push_back(support::p_string("SMPL", 1, "first"));
    image.entries.push_back(support::scan_rates("Rate", 1, {{{1, 2, 3, 4}, 250, 1}}));
    image.entries.push_back(support::off_scale("OffS", 1, {{10, 20}, {30, 40}}));
    return image;
}

TEST(ReadInformationFromAbiFile, ASecondSampleShowsNothingOfTheFirst) {
    capsift_test::TempDir dir;
    auto f = reader_test::make_record();
    ASSERT_EQ(read_sample(*f, dir, first_sample()), 0);
    ASSERT_EQ(f->raw_data.data[0][7], 8);
    inic_filled_Fsa(*f);
    support::Image second;
    second.entries.push_back(support::short_value("Dye#", 1, 1));
    second.entries.push_back(support::short_array("DATA", 1, {-1, -2}));
    second.entries.back().storage = support::Storage::at_offset;
    ASSERT_EQ(read_sample(*f, dir, second), 0);
    EXPECT_EQ(f->raw_data.colsize, 2);
    EXPECT_EQ(f->raw_data.data[0][1], -2);
    // Counts that no entry of the second sample sets are 0, as in a run of its own.
    EXPECT_EQ(f->analysed_data.colsize, 0);
    EXPECT_EQ(f->capillary_data.colsize, 0);
    EXPECT_EQ(f->scanrate.size, 0);
    EXPECT_EQ(f->offscale.colsize, 0);
    for (int c = 2; c < 8; ++c) {
        EXPECT_EQ(f->raw_data.data[0][c], 0) << c;
        EXPECT_EQ(f->analysed_data.data[0][c], 0) << c;
    }
    EXPECT_EQ(f->capillary_data.data[0][5], 0);
    EXPECT_EQ(f->scanrate.data[0].scanperiod, 0);
    EXPECT_EQ(f->scanrate.data[0].scantime.hour, 0);
    EXPECT_EQ(f->offscale.data[0][1].stop, 0);
    for (const ClosedMatrix<char>* texts :
         {&f->dye_sdsm, &f->dye_dyen, &f->dye_dyes, &f->dye_dyez, &f->dye_smpl}) {
        EXPECT_STREQ(texts->data[0], "");
    }
}

}  // namespace
