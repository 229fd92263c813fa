// SPDX-License-Identifier: MIT
// The statistics, machine-data and dye-data files: golden files from a filled
// record with four and five dyes, the two date orders, the unsigned CCDF values,
// the empty cases, and texts that fill their field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "writer_fixture.h"

namespace capsift {
namespace {

constexpr int32_t I32_MIN = std::numeric_limits<int32_t>::min();

// strncpy pads a short text with zeros to the end of the field, so nothing of an earlier text
// stays behind. A text of N or more characters would leave the field without a terminator.
template <std::size_t N>
void set_text(char (&field)[N], const char* text) {
    std::strncpy(field, text, N);
}

// Every field of every dye has a value of its own, so that a field written under
// another's label, or one dye's record in another's place, shows in the golden file.
StatData stat_of_dye(int i) {
    StatData s{};
    s.hasAnalData = static_cast<int16_t>(1 + i);
    s.wasSizeCalled = static_cast<int16_t>(-2 - i);
    s.analDate = {static_cast<int16_t>(2004 + i), static_cast<uint8_t>(3 + i),
                  static_cast<uint8_t>(17 + i)};
    s.analTime = {static_cast<uint8_t>(13 + i), static_cast<uint8_t>(5 + i),
                  static_cast<uint8_t>(59 - i), static_cast<uint8_t>(99 - i)};
    s.fullRange = static_cast<int16_t>(8191 - i);
    s.analStartPt = 1000 + i;
    // Dye 3 carries the lowest int32_t, whose negation does not fit the type; the others count
    // down from 14999.
    s.analStopPt = i == 3 ? I32_MIN : 14999 - i;
    s.baselined = static_cast<int16_t>(21 + i);
    s.multicomped = static_cast<int16_t>(31 + i);
    s.normalized = static_cast<int16_t>(41 + i);
    s.smmothValue = static_cast<int16_t>(51 + i);
    s.minPeakWith = static_cast<int16_t>(61 + i);
    s.allSizes = static_cast<int16_t>(71 + i);
    s.startSize = static_cast<int16_t>(50 + i);
    s.stopSize = static_cast<int16_t>(500 + i);
    set_text(s.paramName, i == 2 ? "Param_C" : "Default_Param");
    // The empty name of dye 3 puts a label with no value into the golden file.
    set_text(s.stdName, i == 3 ? "" : "GS500");
    s.dyeStdNum = static_cast<int16_t>(i + 1);
    for (int j = 0; j < PK_THRESHOLDS; ++j) {
        // The thresholds rise by ten within a dye and shift by one between dyes: dye 2 has -2, 8,
        // 18 and so on, which also brings in negative values.
        s.pkThresholds[j] = static_cast<int16_t>(j * 10 - i);
    }
    set_text(s.sizeMethod, i == 1 ? "3rdO" : "LSQ");
    set_text(s.pkCorrMethod, i == 1 ? "ABCD" : "");
    s.corrLimit = 75 + i;
    s.numDyeStdPks = static_cast<int16_t>(16 + 100 * i);
    s.numDetStdPks = static_cast<int16_t>(15 - i);
    s.numMatchedPks = i == 0 ? INT16_MIN : static_cast<int16_t>(-9 - i);
    return s;
}

// All five records are filled whatever ndye is. With ndye 4 the fifth holds data beyond the count,
// so a writer that ignored stat.size would show it in the golden file.
void fill_stat(Fsa& f, int32_t ndye) {
    for (int i = 0; i < 5; ++i) {
        f.stat.data[i] = stat_of_dye(i);
    }
    f.stat.size = ndye;
}

void fill_machine(Fsa& f) {
    MatchSpec& m = f.machspec;
    m.InSc = 15;
    m.InVt = 15000;
    m.Tmpr = -60;
    set_text(m.MCHN, "3100-Avant 0042");
    set_text(m.DySN, "D");
    set_text(m.CMNT, "cmt");
    set_text(m.StdA, "LIZ");
    set_text(m.MODL, "3100");
    set_text(m.TUBE, "T1");
    m.LANE = 4;
    m.LNTD = -1;
    m.NAVG = 10;
    m.OFFS = 0;
    m.TRKI = 1;
    m.NLNE = 16;
    const char* events[4] = {"Run Started", "", "Data Collection On", "Data Collection Off"};
    for (int k = 0; k < 4; ++k) {
        TrackingEvent& e = f.tracking.events[k];
        set_text(e.event, events[k]);
        e.date = {static_cast<int16_t>(2004 + k), static_cast<uint8_t>(3 + k),
                  static_cast<uint8_t>(17 + k)};
        // The four times differ in minute, second and last part: event 0 has 9, 5, 1, 0 and event
        // 3 has 9, 35, 4, 99.
        e.time = {9, static_cast<uint8_t>(5 + 10 * k), static_cast<uint8_t>(1 + k),
                  static_cast<uint8_t>(k * 33)};
    }
    for (int d = 0; d < 5; ++d) {
        for (int j = 0; j < 2; ++j) {
            // Start and stop differ for every region: dye 0 has -1 to 5 and 9 to 15, dye 4 has 399
            // to 405 and 409 to 415. Row 4 lies beyond the four dyes set below.
            f.offscale.data[d][j] = {100 * d + 10 * j - 1, 100 * d + 10 * j + 5};
        }
    }
    f.offscale.rowsize = 4;
    f.offscale.colsize = 2;
    f.scanrate.data[0] = {{9, 5, 1, 0}, 200, 14999};
    // The last part of the time is 255, the largest its byte holds, and the scan line is negative,
    // so a wrong signedness in either shows.
    f.scanrate.data[1] = {{23, 59, 59, 255}, 250, -1};
    f.scanrate.size = 2;
    // The number of off-scale rows written follows colorn, as the capacity test below relies on,
    // so it has to be set along with the matrix counts.
    f.colorn = 4;
}

void fill_dye(Fsa& f, int32_t ndye) {
    const int32_t aoff[5] = {0, -1, I32_MIN, 123456, 77};
    // Negative values and both int16_t limits tell signed from unsigned printing, which small
    // positive values would not.
    const int16_t ccdf[5][2] = {{-1, 0}, {INT16_MIN, INT16_MAX}, {1, 2}, {3, -2}, {100, 200}};
    const int16_t pk[5] = {1, 2, 3, -7, 5};
    const int16_t sdok[5] = {11, 10, 0, -1, 12};
    const int16_t sdnm[5] = {16, 15, 14, 13, INT16_MIN};
    const char* sdsm[5] = {"A", "AB", "", "ABCD", "E"};
    const char* dyen[5] = {"6-FAM", "VIC", "NED", "PET", "LIZ"};
    const char* dyes[5] = {"blue", "green", "", "red", "orange"};
    const char* dyez[5] = {"1", "2", "3", "4", "5"};
    const char* smpl[5] = {"Sample 01", "Sample 02", "Sample 03", "Sample 04", "Sample 05"};
    for (int d = 0; d < 5; ++d) {
        f.dye_aoff.data[d] = aoff[d];
        f.dye_ccdf.data[d][0] = ccdf[d][0];
        f.dye_ccdf.data[d][1] = ccdf[d][1];
        f.dye_pk.data[d] = pk[d];
        f.dye_sdok.data[d] = sdok[d];
        f.dye_sdnm.data[d] = sdnm[d];
        // strcpy needs room for the terminator: "ABCD" takes all five bytes of its field.
        std::strcpy(f.dye_sdsm.data[d], sdsm[d]);
        std::strcpy(f.dye_dyen.data[d], dyen[d]);
        std::strcpy(f.dye_dyes.data[d], dyes[d]);
        std::strcpy(f.dye_dyez.data[d], dyez[d]);
        std::strcpy(f.dye_smpl.data[d], smpl[d]);
        for (int j = 0; j < 3; ++j) {
            // Dye 1 gets 10, 11, 255 here and 210, 211, 212 in the next line. Values above 127
            // would turn negative if the bytes were read as signed.
            f.dye_sdic.data[d][j] = static_cast<uint8_t>(j == 2 ? 255 : d * 10 + j);
            f.dye_sdcs.data[d][j] = static_cast<uint8_t>(200 + 10 * d + j);
        }
    }
    f.dye_sdic.colsize = 3;
    // Three values per dye are stored but two are counted, so a writer running past the column
    // count would print the third.
    f.dye_sdcs.colsize = 2;
    f.colorn = ndye;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa". The lines counted below cannot overlap themselves.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

using LabelledWritersTest = WriterTest;

class LabelledWritersGolden : public LabelledWritersTest,
                              public testing::WithParamInterface<GoldenCase> {};

// The parameter carries the file's name, the function that fills the record and the writer to run,
// so a new golden case needs just another entry in the list below.
TEST_P(LabelledWritersGolden, WriteTheGoldenFile) {
    expect_golden(GetParam());
}

// Four dyes give seven statistics lines each; the machine data print their dates year
// first, also of an empty record.
INSTANTIATE_TEST_SUITE_P(
    Files, LabelledWritersGolden,
    testing::Values(GoldenCase{"four_dye_stat", [](Fsa& f) { fill_stat(f, 4); }, write_stat},
                    GoldenCase{"four_dye_machine_data", fill_machine, write_machine},
                    GoldenCase{"empty_machine_data", [](Fsa&) {}, write_machine},
                    GoldenCase{"four_dye_dye_data", [](Fsa& f) { fill_dye(f, 4); }, write_dye},
                    GoldenCase{"five_dye_dye_data", [](Fsa& f) { fill_dye(f, 5); }, write_dye}),
    golden_case_name);

// No dyes: an empty statistics file, and the twelve labels of the dye file with an
// empty line after each label of a one-line block.
TEST_F(LabelledWritersTest, NoDyesLeaveOnlyLabels) {
    // The record is filled for five dyes first and only its counts are lowered afterwards, so any
    // dye printed in spite of the count would be seen.
    fill_dye(f, 5);
    fill_stat(f, 5);
    // Negative counts must act as zero. The lowest int32_t also catches a count that is negated,
    // decremented or taken as unsigned.
    for (int32_t ndye : {0, -1, I32_MIN}) {
        f.colorn = ndye;
        f.stat.size = ndye;
        EXPECT_EQ(written_by(write_dye), golden("no_dye_dye_data.expected")) << ndye;
        EXPECT_EQ(written_by(write_stat), "") << ndye;
    }
}

// Texts that fill their field without a terminator end at the field.
TEST_F(LabelledWritersTest, TextsEndAtTheirField) {
    std::memset(f.machspec.MCHN, 'M', sizeof f.machspec.MCHN);
    std::memset(f.machspec.DySN, 'D', sizeof f.machspec.DySN);
    std::memset(f.tracking.events[2].event, 'e', sizeof f.tracking.events[2].event);
    std::string machine = written_by(write_machine);
    // The tab and the next label directly after the letters prove that the text stopped at the
    // field's width; a shorter or longer run would not match.
    EXPECT_NE(machine.find("\nMACHSPEC_MCHN:" + std::string(16, 'M') + "\tMACHSPEC_DySN:DDDDD\t"),
              std::string::npos);
    EXPECT_NE(machine.find("\n" + std::string(66, 'e') + "\nData Collection Started\t"),
              std::string::npos);

    // One dye is enough, since the full texts are put in row 0.
    f.colorn = 1;
    std::memset(f.dye_sdsm.data[0], 'S', SDSM_TEXT_SIZE);
    std::memset(f.dye_smpl.data[0], 'P', DYE_TEXT_SIZE);
    std::string dye = written_by(write_dye);
    EXPECT_NE(dye.find("\nSDSM:\nSSSSS\t\n"), std::string::npos);
    EXPECT_NE(dye.find("\nSMPL:\n" + std::string(65, 'P') + "\t\n"), std::string::npos);

    std::memset(f.stat.data[0].sizeMethod, 'z', sizeof f.stat.data[0].sizeMethod);
    std::memset(f.stat.data[0].stdName, 'n', sizeof f.stat.data[0].stdName);
    f.stat.size = 1;
    std::string stat = written_by(write_stat);
    EXPECT_NE(stat.find("\nsizeMethod:\tzzzzz\tpkCorrMethod:\t\n"), std::string::npos);
    EXPECT_NE(stat.find(" stdName:" + std::string(65, 'n') + " dyeStdNum:0\n"), std::string::npos);
}

// Counts beyond the record's capacity stop at the end of the rows.
TEST_F(LabelledWritersTest, CountsBeyondCapacityStopAtTheRows) {
    // Each count is one more than its capacity while the record stays empty, so every line within
    // the capacity prints zeros and can be counted by its text.
    f.colorn = MAX_COLOR_NUMBER + 1;
    f.offscale.colsize = OFFS_DATA_LENGTH + 1;
    f.scanrate.size = MAX_SCAN_RATE_DATA_LENGTH + 1;
    std::string machine = written_by(write_machine);
    const std::string region = "Start:0\tStop:0\n";
    const std::string rate = "time:0:0:0:0\tscanperiod:0\tscanline:0\n";
    std::size_t regions = occurrences(machine, region);
    std::size_t rates = occurrences(machine, rate);
    // The factor for the dyes comes from colorn; offscale.rowsize is still 0 here.
    EXPECT_EQ(regions, std::size_t{MAX_COLOR_NUMBER * OFFS_DATA_LENGTH});
    EXPECT_EQ(rates, std::size_t{MAX_SCAN_RATE_DATA_LENGTH});

    f.stat.size = MAX_COLOR_NUMBER + 1;
    std::string stat = written_by(write_stat);
    EXPECT_EQ(std::count(stat.begin(), stat.end(), '\n'), 7 * MAX_COLOR_NUMBER);

    // colorn still exceeds the capacity from the start of the test, so this block checks the limit
    // on rows and the limit on columns together.
    f.dye_sdic.colsize = SDIC_DATA_LENGTH + 1;
    std::string dye = written_by(write_dye);
    std::string sdic_line;
    for (int32_t j = 0; j < SDIC_DATA_LENGTH; ++j) {
        sdic_line += "0 ";
    }
    sdic_line += "\n";
    std::string sdic_block = "SDIC:\n";
    for (int32_t d = 0; d < MAX_COLOR_NUMBER; ++d) {
        sdic_block += sdic_line;
    }
    // The label SDCS directly after the last row rules out an extra row, and the line end after
    // each row's last value rules out an extra value.
    EXPECT_NE(dye.find(sdic_block + "SDCS:\n"), std::string::npos);
}

}  // namespace
}  // namespace capsift
