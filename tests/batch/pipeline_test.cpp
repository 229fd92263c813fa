// SPDX-License-Identifier: MIT
// The per-sample pipeline end to end in single-file mode, with the real binary: one
// small builder-made sample extracted into its seven files (golden files beside the
// tests), samples that do not load, the "-files" flags and the fixed writer order, an
// output file that cannot be created, files left from an earlier run; and, in the
// process, the reset of the record after every sample, loaded or not.
#include "batch/pipeline.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "batch/run_context.h"
#include "batch_fixtures.h"
#include "run/message_print.h"
#include "sample_outputs.h"

namespace batch_test {
namespace {

using capsift_test::read_file;
using capsift_test::TempDir;

// The seven output files of sample x.fsa, in the order the pipeline writes them.
constexpr std::array<const char*, 7> OUTPUT_SUFFIXES = {
    "_StatData", "_PeakData", "_ScanData", "_RawData", "_CapData", "_MtoData", "_DyeData"};

fs::path output_file(const fs::path& out, const char* suffix) {
    return out / (std::string("x") + suffix + ".dat");
}

std::string golden(const char* suffix) {
    return read_file(fs::path(CAPSIFT_TEST_DATA) / "batch" / "golden" /
                     (std::string("four_dye_sample") + suffix + ".expected"));
}

support::PeakRecord peak(int32_t position, int16_t height, float frag_size, const char* label) {
    support::PeakRecord p;
    p.position = position;
    p.height = height;
    p.beginPos = position - 6;
    p.endPos = position + 7;
    p.beginHI = static_cast<int16_t>(-1 - height);
    p.endHI = INT16_MIN;
    p.area = height * 9;
    p.volume = -height;
    p.fragSize = frag_size;
    p.label = label;
    return p;
}

// Every field has a value of its own, and every dye its own values.
support::StatRecord stat_of_dye(int dye) {
    support::StatRecord s;
    s.hasAnalData = 1;
    s.wasSizeCalled = static_cast<int16_t>(2 + dye);
    s.analDate = {static_cast<int16_t>(2003 + dye), 5, 14};
    s.analTime = {11, static_cast<uint8_t>(dye), 7, 50};
    s.fullRange = 8191;
    s.analStartPt = 1 + dye;
    s.analStopPt = 14999 - dye;
    s.baselined = static_cast<int16_t>(20 + dye);
    s.multicomped = static_cast<int16_t>(30 + dye);
    s.normalized = static_cast<int16_t>(40 + dye);
    s.smmothValue = static_cast<int16_t>(50 + dye);
    s.minPeakWith = static_cast<int16_t>(60 + dye);
    s.allSizes = static_cast<int16_t>(70 + dye);
    s.startSize = static_cast<int16_t>(35 + dye);
    s.stopSize = static_cast<int16_t>(500 + dye);
    s.paramName = "GS500Analysis";
    s.stdName = std::array{"GS500ROX", "GS500LIZ", "GS350", ""}[dye];
    s.dyeStdNum = static_cast<int16_t>(4 + dye);
    s.pkThresholds[dye] = -150;
    s.sizeMethod = "LSQR";
    s.pkCorrMethod = "NONE";
    s.corrLimit = -90 - dye;
    s.numDyeStdPks = static_cast<int16_t>(16 + dye);
    s.numDetStdPks = static_cast<int16_t>(-1 - dye);
    s.numMatchedPks = static_cast<int16_t>(80 + dye);
    return s;
}

void add_dye_entries(std::vector<support::Entry>& e, int dye) {
    const int n = dye + 1;
    const int16_t base = static_cast<int16_t>(100 * n);
    e.push_back(support::short_array("DATA", n, {base, -1, INT16_MIN}));
    e.push_back(support::short_array("DATA", n + 8, {0, base, INT16_MAX}));
    e.push_back(support::stat_entry("STAT", n, stat_of_dye(dye)));
    e.push_back(support::off_scale("OffS", n, {{10 * n, 10 * n + 3}}));
    e.push_back(support::byte_array("SdIC", n, {0, 255, static_cast<uint8_t>(n), 1, 2}));
    e.push_back(support::byte_array("SdCs", n, {7, static_cast<uint8_t>(200 + n), 9, 8, 7, 6}));
    e.push_back(support::char_array("SdSM", n, std::array{"Recp", "Rec2", "R3", "R4"}[dye]));
    e.push_back(support::p_string("DyeN", n, std::array{"5-FAM", "JOE", "NED", "ROX"}[dye]));
    e.push_back(support::p_string("DyeS", n, "Any4Dye" + std::to_string(n)));
    e.push_back(support::c_string("DyeZ", n, std::array{"522", "554", "575", "595"}[dye]));
    e.push_back(support::p_string("SMPL", n, "K0001-0" + std::to_string(n)));
    e.push_back(support::ccdf_pair("CCDF", n, static_cast<int16_t>(-n), base));
    e.push_back(support::long_value("AOFF", n, dye == 3 ? INT32_MIN : n));
    e.push_back(support::short_value("SdOk", n, static_cast<int16_t>(n % 2 == 0 ? 7 * n : 0)));
    e.push_back(support::short_value("SdNm", n, static_cast<int16_t>(-n)));
}

void add_peaks(std::vector<support::Entry>& e) {
    e.push_back(support::peak_table("PEAK", 1,
                                    {peak(120, 800, 100.5f, "D8S1179"), peak(130, -2, 0.0f, "")}));
    e.push_back(support::peak_table("PEAK", 2, {}));
    e.push_back(support::peak_table("PEAK", 3, {peak(140, 32767, std::nanf(""), "OL")}));
    e.push_back(support::peak_table("PEAK", 4, {peak(150, 1, -INFINITY, "ROX35")}));
    const int16_t counts[4] = {2, 0, 1, 1};
    for (int dye = 0; dye < 4; ++dye) {
        e.push_back(support::short_value("PK_#", dye + 1, counts[dye]));
    }
}

void add_tracking_and_machine(std::vector<support::Entry>& e) {
    const char* events[4] = {"Start Run", "Stop Run", "Collection Started", "Collection Stopped"};
    const uint8_t minutes[4] = {12, 40, 13, 41};
    for (int k = 0; k < 4; ++k) {
        e.push_back(support::date_value(
            "RUND", k + 1, {2003, static_cast<uint8_t>(5 + k / 2), static_cast<uint8_t>(14 + k)}));
        e.push_back(support::time_value(
            "RUNT", k + 1,
            {static_cast<uint8_t>(9 + k), minutes[k], 30, static_cast<uint8_t>(5 + k)}));
        e.push_back(support::p_string("EVNT", k + 1, events[k]));
    }
    e.push_back(support::long_value("InSc", 1, 15));
    e.push_back(support::long_value("InVt", 1, 1500));
    e.push_back(support::long_value("Tmpr", 1, 60));
    e.push_back(support::p_string("MCHN", 1, "3100-1465-027"));
    e.push_back(support::p_string("DySN", 1, "F"));
    e.push_back(support::c_string("CMNT", 1, "Run"));
    e.push_back(support::p_string("StdA", 1, "ROX"));
    e.push_back(support::char_array("MODL", 1, "3100"));
    e.push_back(support::p_string("TUBE", 1, "A01"));
    const char* shorts[6] = {"LANE", "LNTD", "NAVG", "OFFS", "TRKI", "NLNE"};
    const int16_t values[6] = {1, 36, 2, 3, 4, 16};
    for (int i = 0; i < 6; ++i) {
        e.push_back(support::short_value(shorts[i], 1, values[i]));
    }
    e.push_back(support::scan_rates("Rate", 1, {{{1, 2, 3, 4}, 160, 1}}));
    const std::vector<int16_t> channels[4] = {
        {15000, 14990, 0}, {37, 36, 35}, {5, -5, 4}, {60, 61, -1}};
    for (int c = 0; c < 4; ++c) {
        e.push_back(support::short_array("DATA", 5 + c, channels[c]));
    }
}

// A complete 4-dye sample of three scans, with edge values where the files show them.
support::Image four_dye_sample() {
    support::Image image;
    std::vector<support::Entry>& e = image.entries;
    e.push_back(support::short_value("Dye#", 1, 4));
    for (int dye = 0; dye < 4; ++dye) {
        add_dye_entries(e, dye);
    }
    add_peaks(e);
    add_tracking_and_machine(e);
    return image;
}

// A run folder with "in" holding x.fsa and an empty "out".
struct SingleFileRun {
    SingleFileRun() {
        fs::create_directories(in());
        fs::create_directories(out());
    }
    fs::path in() const { return temp.path() / "in"; }
    fs::path out() const { return temp.path() / "out"; }
    void write_sample(const std::vector<uint8_t>& bytes) const {
        support::write_file(in() / "x.fsa", bytes);
    }
    capsift_test::ProgramResult run(const std::vector<std::string>& more = {}) const {
        std::vector<std::string> args = {"-iABI", "x.fsa", "-idpath", "in", "-odpath", "out"};
        args.insert(args.end(), more.begin(), more.end());
        return run_capsift(args, temp.path());
    }
    // The run log without its two time stamps.
    std::string run_log() const { return without_time_stamps(read_file(temp.path() / "log.txt")); }
    std::vector<std::string> outputs() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(out())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    TempDir temp;
};

std::string cannot_open(const fs::path& file) {
    return "Cannot open out/" + file.filename().string() + " output file.\n";
}

TEST(SingleFileMode, ExtractsOneSampleIntoItsSevenFiles) {
    SingleFileRun run;
    run.write_sample(support::build(four_dye_sample()));
    auto result = run.run();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(run.run_log(), "");
    EXPECT_EQ(run.outputs().size(), OUTPUT_SUFFIXES.size());
    for (const char* suffix : OUTPUT_SUFFIXES) {
        EXPECT_EQ(read_file(output_file(run.out(), suffix)), golden(suffix)) << suffix;
    }
}

// The largest file that loads is one byte short of the input buffer.
TEST(SingleFileMode, SamplesThatDoNotLoadWriteNoFile) {
    struct Case {
        const char* what;
        std::optional<std::vector<uint8_t>> bytes;  // none: no such file
        std::string log;
    };
    std::vector<uint8_t> no_signature = support::build(four_dye_sample());
    no_signature[0] = 'a';
    std::vector<uint8_t> oversized = support::build(four_dye_sample());
    oversized.resize(2097152);
    std::vector<uint8_t> largest = oversized;
    largest.resize(2097151);
    const std::string too_large = "Please, change the MAX_INPUT_BYTE_NUMBER constant.\n";
    const Case cases[] = {
        {"missing", std::nullopt, "Cannot open in/x.fsa input file.\n"},
        {"2,097,152 bytes", oversized, too_large},
        {"3 MB", std::vector<uint8_t>(3 << 20, 'A'), too_large},
        {"no ABIF", no_signature, "Couldn't find the ABIF tag.\n"},
        {"empty", std::vector<uint8_t>{}, "Couldn't find the ABIF tag.\n"},
    };
    for (const Case& c : cases) {
        SingleFileRun run;
        if (c.bytes) {
            run.write_sample(*c.bytes);
        }
        EXPECT_EQ(run.run().status, 0) << c.what;
        EXPECT_EQ(run.run_log(), c.log) << c.what;
        EXPECT_TRUE(run.outputs().empty()) << c.what;
    }
    SingleFileRun run;
    run.write_sample(largest);
    run.run();
    EXPECT_EQ(run.run_log(), "");
    EXPECT_EQ(read_file(output_file(run.out(), "_RawData")), golden("_RawData"));
}

// "-files" names raw, analysed, statistics, peaks, capillary, machine and dye data in
// this order; each flag alone writes its one file.
TEST(SingleFileMode, EachFlagSelectsItsOwnFile) {
    const std::pair<const char*, const char*> flags[] = {
        {"1000000", "_RawData"},  {"0100000", "_ScanData"}, {"0010000", "_StatData"},
        {"0001000", "_PeakData"}, {"0000100", "_CapData"},  {"0000010", "_MtoData"},
        {"0000001", "_DyeData"},
    };
    for (const auto& [files, suffix] : flags) {
        SingleFileRun run;
        run.write_sample(support::build(four_dye_sample()));
        run.run({"-files", files});
        EXPECT_EQ(run.outputs(), std::vector<std::string>{std::string("x") + suffix + ".dat"});
        EXPECT_EQ(read_file(output_file(run.out(), suffix)), golden(suffix)) << files;
    }
}

// Seven zeros: the sample is still loaded and its rules still report, but no file
// is created.
TEST(SingleFileMode, SevenZerosLoadAndLogButWriteNothing) {
    SingleFileRun run;
    support::Image image = four_dye_sample();
    *support::find_entry(image, "DyeN", 2) = support::p_string("DyeN", 2, "PAT");
    run.write_sample(support::build(image));
    run.run({"-files", "0000000"});
    EXPECT_EQ(run.run_log(), "Vetrules: The 'PAT' should be 'PET'.\n");
    EXPECT_TRUE(run.outputs().empty());
}

// The writers run in their fixed order, which the run log shows when none of the
// files can be created.
TEST(SingleFileMode, WritersRunInTheirFixedOrder) {
    SingleFileRun run;
    run.write_sample(support::build(four_dye_sample()));
    std::string expected;
    for (const char* suffix : OUTPUT_SUFFIXES) {
        fs::create_directory(output_file(run.out(), suffix));
        expected += cannot_open(output_file(run.out(), suffix));
    }
    run.run();
    EXPECT_EQ(run.run_log(), expected);
}

TEST(SingleFileMode, UncreatableStatisticsFileIsReportedAndTheOtherSixAreWritten) {
    SingleFileRun run;
    run.write_sample(support::build(four_dye_sample()));
    const fs::path stat = output_file(run.out(), "_StatData");
    fs::create_directory(stat);
    run.run();
    EXPECT_EQ(run.run_log(), cannot_open(stat));
    EXPECT_TRUE(fs::is_directory(stat));
    for (const char* suffix : OUTPUT_SUFFIXES) {
        if (output_file(run.out(), suffix) != stat) {
            EXPECT_EQ(read_file(output_file(run.out(), suffix)), golden(suffix)) << suffix;
        }
    }
}

// "1010101" selects raw, statistics, capillary and dye data.
TEST(SingleFileMode, ReplacesSelectedFilesAndLeavesTheOthers) {
    SingleFileRun run;
    run.write_sample(support::build(four_dye_sample()));
    const std::string earlier(100000, '#');
    for (const char* suffix : OUTPUT_SUFFIXES) {
        support::write_file(output_file(run.out(), suffix), earlier);
    }
    run.run({"-files", "1010101"});
    for (const char* suffix : {"_RawData", "_StatData", "_CapData", "_DyeData"}) {
        EXPECT_EQ(read_file(output_file(run.out(), suffix)), golden(suffix)) << suffix;
    }
    for (const char* suffix : {"_ScanData", "_PeakData", "_MtoData"}) {
        EXPECT_EQ(read_file(output_file(run.out(), suffix)), earlier) << suffix;
    }
}

support::Image without_entry(support::Image image, const char* name, int32_t number) {
    const support::Entry* entry = support::find_entry(image, name, number);
    image.entries.erase(image.entries.begin() + (entry - image.entries.data()));
    return image;
}

// The run log with every missing entry reported as one of unreadable data instead.
std::string missing_as_unreadable(const std::string& log) {
    const std::string head = "Couldn't find the ";
    const std::string tail = " tag.";
    std::istringstream lines(log);
    std::string changed;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(head) && line.ends_with(tail)) {
            line = "The data of " +
                   line.substr(head.size(), line.size() - head.size() - tail.size()) +
                   " tag is in a form that cannot be read.";
        }
        changed += line + "\n";
    }
    return changed;
}

// An entry of an element type that the format leaves unassigned holds encoded data:
// every decoder refuses it where it would report a missing entry, and the sample is
// written as without that entry.
TEST(SingleFileMode, EncodedEntriesAreRefusedAndWrittenAsMissingOnes) {
    auto encoded = [](support::Image image, bool dye_count) {
        for (support::Entry& entry : image.entries) {
            if ((entry.name == "Dye#") == dye_count) {
                entry.element_type = 28;  // as 3500 HID files store their traces
            }
        }
        return image;
    };
    support::Image all = support::sample_image({});
    support::Image dye_count_only;
    dye_count_only.entries.push_back(*support::find_entry(all, "Dye#", 1));
    const std::pair<support::Image, support::Image> cases[] = {
        {encoded(all, false), dye_count_only},
        {encoded(all, true), without_entry(all, "Dye#", 1)},
    };
    for (const auto& [sample, as_missing] : cases) {
        SingleFileRun run;
        run.write_sample(support::build(sample));
        run.run();
        SingleFileRun reference;
        reference.write_sample(support::build(as_missing));
        reference.run();
        EXPECT_EQ(run.run_log(), missing_as_unreadable(reference.run_log()));
        for (const char* suffix : OUTPUT_SUFFIXES) {
            EXPECT_EQ(read_file(output_file(run.out(), suffix)),
                      read_file(output_file(reference.out(), suffix)))
                << suffix;
        }
    }
}

// In the process: after every sample, loaded or not, the used part of the record is
// empty again, so nothing of one sample can reach the files of the next.
class PipelineReset : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(capsift::make_CollectedS(context), 0);
        capsift::inic_CollectedS(context);
        log = std::tmpfile();
        capsift::outlog = log;
        std::snprintf(f.filenames.input_dir_fullpath, sizeof f.filenames.input_dir_fullpath, "%s/",
                      temp.path().c_str());
        std::snprintf(f.filenames.output_dir_fullpath, sizeof f.filenames.output_dir_fullpath,
                      "%s/", temp.path().c_str());
        support::write_file(temp.path() / "x.fsa", support::build(four_dye_sample()));
    }
    void TearDown() override {
        capsift::outlog = nullptr;
        std::fclose(log);
        capsift::free_CollectedS(context);
    }
    void expect_used_part_empty(const char* after) {
        EXPECT_EQ(f.raw_data.data[0][0], 0) << after;
        EXPECT_EQ(f.analysed_data.data[1][1], 0) << after;
        EXPECT_EQ(f.abi_peaks.colorn, 0) << after;
        EXPECT_EQ(f.abi_peaks.data[0][0].position, 0) << after;
        EXPECT_EQ(f.stat.data[0].hasAnalData, 0) << after;
        EXPECT_EQ(f.machspec.MCHN[0], '\0') << after;
        EXPECT_EQ(f.tracking.events[0].event[0], '\0') << after;
        EXPECT_EQ(f.offscale.data[0][0].start, 0) << after;
        EXPECT_EQ(f.capillary_data.data[0][0], 0) << after;
    }
    capsift::CollectedS context{};
    capsift::Fsa& f = context.fsa;
    std::FILE* log = nullptr;
    TempDir temp;
};

TEST_F(PipelineReset, RecordIsEmptiedAfterLoadedAndRefusedSamples) {
    capsift::process_a_sample_file(context, "x.fsa");
    EXPECT_EQ(read_file(temp.path() / "x_RawData.dat"), golden("_RawData"));
    expect_used_part_empty("a loaded sample");

    f.raw_data.rowsize = f.raw_data.colsize = 1;
    f.raw_data.data[0][0] = 5;
    f.abi_peaks.colorn = f.abi_peaks.sizes[0] = 1;
    f.abi_peaks.data[0][0].position = 5;
    f.machspec.MCHN[0] = 'M';
    capsift::process_a_sample_file(context, "missing.fsa");
    expect_used_part_empty("a sample that did not load");
    EXPECT_FALSE(fs::exists(temp.path() / "missing_RawData.dat"));

    fs::remove(temp.path() / "x_RawData.dat");
    capsift::process_a_sample_file(context, "x.fsa");
    EXPECT_EQ(read_file(temp.path() / "x_RawData.dat"), golden("_RawData"));
}

// After a sample with every entry, of five dyes, a sample lacking every optional
// entry, one lacking only Dye# and one whose only entry besides Dye# gives one dye
// off-scale regions (the other dyes' rows printed as the reset left them) come out as
// in runs of their own: nothing of the first, its dye count included, reaches them.
TEST_F(PipelineReset, SamplesAfterACompleteOneComeOutAsAlone) {
    support::SampleOptions options;
    options.scan_count = 300;
    support::Image complete = support::sample_image(options);
    support::Image bare;
    bare.entries.push_back(support::short_value("Dye#", 1, 4));
    support::Image one_dye_off_scale = bare;
    one_dye_off_scale.entries.push_back(
        support::off_scale("OffS", 2, {{40, 43}, {90, 95}, {120, 121}}));
    for (const support::Image& image :
         {bare, without_entry(complete, "Dye#", 1), one_dye_off_scale}) {
        support::write_file(temp.path() / "x.fsa", support::build(complete));
        capsift::process_a_sample_file(context, "x.fsa");
        const std::vector<uint8_t> bytes = support::build(image);
        support::write_file(temp.path() / "b.fsa", bytes);
        capsift::process_a_sample_file(context, "b.fsa");
        expect_outputs_as_alone(temp.path(), "b", outputs_run_alone(bytes));
    }
}

}  // namespace
}  // namespace batch_test
