// SPDX-License-Identifier: MIT
// The summary table, "-strict" and "-version" end to end with the real binary: one line
// per sample with every field as the sample's own output files and run-log lines show
// it, texts escaped so that every line keeps its fields, the lines of the
// directories a run could not open or did not enter in every run mode, the exit
// statuses that "-strict" adds, and a table that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "batch_fixtures.h"
#include "summary_rows.h"
#include "support/sample_generator.h"

namespace batch_test {
namespace {

using capsift_test::read_file;
using capsift_test::TempDir;
using capsift_test::write_file;

// Counts newline characters, so text after the last newline would not count as a line.
std::size_t line_count(const fs::path& file) {
    const std::string text = read_file(file);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The run-log lines first..last (counted from 1), joined.
std::string log_lines(const fs::path& log, const Row& row) {
    // A sample without messages has empty first and last fields, on which std::stoul would throw,
    // so this case must return first.
    if (row[LOG_LINES] == "0") {
        return "";
    }
    const std::vector<std::string> lines = split(read_file(log), '\n');
    std::string joined;
    // Both ends are included. A row that points outside the log makes at() throw, which fails the
    // test instead of reading past the vector.
    for (std::size_t n = std::stoul(row[LOG_FIRST]); n <= std::stoul(row[LOG_LAST]); ++n) {
        // The newline that the split took away is put back, so the result compares with the log's
        // text byte for byte.
        joined += lines.at(n - 1) + "\n";
    }
    return joined;
}

// Every run-log line between the stamps belongs to exactly one sample, in run order.
void expect_log_joined(const std::vector<Row>& rows, const fs::path& log) {
    // next is the log line at which the following sample with messages must begin. A gap or an
    // overlap between two samples shows up as a first line that differs from it.
    std::size_t next = 2;  // line 1 is the start stamp
    std::size_t total = 0;
    for (const Row& row : rows) {
        if (row[LOG_LINES].empty() || row[LOG_LINES] == "0") {
            continue;
        }
        EXPECT_EQ(std::stoul(row[LOG_FIRST]), next) << row[INPUT];
        next = std::stoul(row[LOG_LAST]) + 1;
        total += std::stoul(row[LOG_LINES]);
        // The count must agree with the range: first 2 and last 3 set next to 4, and 4 - 2 gives 2
        // lines.
        EXPECT_EQ(next - std::stoul(row[LOG_FIRST]), std::stoul(row[LOG_LINES]));
    }
    // The 2 are the start and end stamps. This also catches log lines after the last sample's
    // range that no row claims.
    EXPECT_EQ(total + 2, line_count(log));
}

TEST(SummaryTable, EveryFieldOfEverySampleAsItsFilesAndRunLogShowIt) {
    TempDir temp;
    const fs::path in = temp.path() / "in";
    write_sample(in / "good.fsa", 3);
    write_sample(in / "clash.fsa", 4);
    // A directory already has the name of one output file, so that file cannot be opened while the
    // sample's other files can.
    fs::create_directories(temp.path() / "out" / "clash_StatData.dat");
    write_file(in / "text.fsa", std::vector<uint8_t>{'n', 'o', 't', '\n'});
    // Names that would break a line or a field, and one whose run-log message is two
    // lines long.
    const std::string odd = std::string("t\tb\\q\"c") + '\x01' + ".fsa";
    // Holds a tab, a backslash, a double quote and a control character, each of which must come
    // out escaped in the table.
    write_file(in / odd, std::vector<uint8_t>{'x'});
    // A link to nothing is listed in the folder but cannot be opened, and the newline in its name
    // splits the log message over two lines.
    fs::create_symlink("nowhere", in / "n\nl.fsa");

    auto result = run_capsift(
        {"-batch", "-idpath", "in", "-odpath", "out", "-summary", "table.tsv"}, temp.path());
    // Without "-strict" the status stays 0 although four of the five samples are not fully
    // extracted.
    ASSERT_EQ(result.status, 0);

    const std::vector<Row> rows = read_table(temp.path() / "table.tsv");
    // The table must hold a row for each of the five entries before the rows are looked up by
    // name.
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][NUMBER], std::to_string(i + 1));
    }
    expect_log_joined(rows, temp.path() / "log.txt");

    const Row good = find_row(rows, "in/good.fsa");
    EXPECT_EQ(good[OUTPUT], "out/good_RawData.dat");
    EXPECT_EQ(good[STATUS], "extracted");
    EXPECT_EQ(good[MODEL], "3100");
    EXPECT_EQ(good[INSTRUMENT], "3100-1465-027");
    EXPECT_EQ(good[DYES], "5");
    EXPECT_EQ(good[DYE_NAMES], "6-FAM,VIC,NED,PET,LIZ");
    // The scan counts are compared with the lines of the files themselves. The raw and the
    // analysed data have one line per scan and no heading.
    EXPECT_EQ(good[RAW_SCANS], std::to_string(line_count(temp.path() / "out/good_RawData.dat")));
    EXPECT_EQ(good[ANALYSED_SCANS],
              std::to_string(line_count(temp.path() / "out/good_ScanData.dat")));
    // The capillary and the peak files begin with a heading line, which is taken off the count.
    EXPECT_EQ(good[CAPILLARY_POINTS],
              std::to_string(line_count(temp.path() / "out/good_CapData.dat") - 1));
    EXPECT_EQ(good[PEAKS], std::to_string(line_count(temp.path() / "out/good_PeakData.dat") - 1));
    EXPECT_EQ(good[RUN_DATE], "2003-05-14T09:12:30");
    EXPECT_EQ(good[FILES_WRITTEN], "7");
    EXPECT_EQ(good[LOG_LINES], "0");
    // The two fields are joined so that one comparison shows both to be empty: a sample without
    // messages has no range in the log.
    EXPECT_EQ(good[LOG_FIRST] + good[LOG_LAST], "");
    EXPECT_EQ(good[SAMPLE_NAME], "");  // the generated samples carry no SpNm
    EXPECT_EQ(good[WELL], "A01");

    const Row clash = find_row(rows, "in/clash.fsa");
    EXPECT_EQ(clash[STATUS], "incomplete");
    // One less than the seven of the good sample, for the one file that could not be opened.
    EXPECT_EQ(clash[FILES_WRITTEN], "6");
    EXPECT_EQ(log_lines(temp.path() / "log.txt", clash),
              "Cannot open out/clash_StatData.dat output file.\n");

    const Row text = find_row(rows, "in/text.fsa");
    EXPECT_EQ(text[STATUS], "not_loaded");
    // The output name is filled in even for a sample that did not load and wrote no file.
    EXPECT_EQ(text[OUTPUT], "out/text_RawData.dat");
    EXPECT_EQ(text[FILES_WRITTEN], "0");
    // These fields come from the sample's contents, so they stay empty, not zero, when nothing
    // could be loaded.
    for (int column : {MODEL, INSTRUMENT, DYES, DYE_NAMES, RAW_SCANS, ANALYSED_SCANS,
                       CAPILLARY_POINTS, PEAKS, RUN_DATE, SAMPLE_NAME, WELL}) {
        EXPECT_EQ(text[column], "") << column;
    }
    EXPECT_EQ(log_lines(temp.path() / "log.txt", text), "Couldn't find the ABIF tag.\n");

    // The input field holds the escaped name, so the lookup must use it too: the tab becomes \t,
    // the backslash is doubled, and the quote and the control character become \x22 and \x01.
    EXPECT_EQ(find_row(rows, "in/t\\tb\\\\q\\x22c\\x01.fsa")[STATUS], "not_loaded");
    const Row two_lines = find_row(rows, "in/n\\nl.fsa");
    // Log lines are counted as lines of the file, not as messages: this single message takes two.
    EXPECT_EQ(two_lines[LOG_LINES], "2");
    EXPECT_EQ(log_lines(temp.path() / "log.txt", two_lines),
              "Cannot open in/n\nl.fsa input file.\n");
}

// The sample's name and well are those the instrument recorded (SpNm 1, TUBE 1), with
// the bytes that would break the table escaped as in every other field.
TEST(SummaryTable, TheRecordedSampleNameAndWell) {
    TempDir temp;
    support::SampleOptions options;
    options.scan_count = 300;
    // Differs from the A01 that the samples of the test above show, so the field must follow what
    // this sample records.
    options.well = "H12";
    support::Image image = support::sample_image(options);
    // The generated samples have no SpNm, so the entry is added to the image before it is built.
    // Its text mixes markup characters, which pass unchanged, with a tab and a lone byte 0xE9,
    // which are both escaped.
    image.entries.push_back(support::p_string("SpNm", 1, "<b>NA12878\tcaf\xE9"));
    fs::create_directories(temp.path() / "in");
    support::write_file(temp.path() / "in" / "s.fsa", support::build(image));
    auto result = run_capsift({"-batch", "-idpath", "in", "-odpath", "out", "-summary", "t.tsv"},
                              temp.path());
    ASSERT_EQ(result.status, 0);
    const Row row = find_row(read_table(temp.path() / "t.tsv"), "in/s.fsa");
    EXPECT_EQ(row[SAMPLE_NAME], "<b>NA12878\\tcaf\\xE9");
    EXPECT_EQ(row[WELL], "H12");
}

// Names that are no valid UTF-8 (a Latin-1 name, an overlong form, a surrogate, a
// sequence cut short) have those bytes escaped, so that the whole table reads as UTF-8;
// valid UTF-8 passes unchanged.
TEST(SummaryTable, BytesThatAreNoValidUtf8AreEscapedAndValidUtf8PassesUnchanged) {
    // name is the file name as raw bytes, shown the text that the table must have for it.
    struct Case {
        std::string name;
        std::string shown;
    };
    // Validity is more than the shape of a sequence. C0 AF is an overlong slash, ED A0 80 would be
    // the surrogate U+D800, and F4 90 80 80 would be U+110000, just past the last code point. In
    // such a sequence each byte is escaped by itself, the continuation bytes included.
    const Case cases[] = {
        {"caf\xC3\xA9.fsa", "caf\xC3\xA9.fsa"},
        {"\xF0\x9F\x98\x80 \xE2\x82\xAC.fsa", "\xF0\x9F\x98\x80 \xE2\x82\xAC.fsa"},
        {"caf\xE9.fsa", "caf\\xE9.fsa"},
        {"\xC0\xAF.fsa", "\\xC0\\xAF.fsa"},
        {"\xED\xA0\x80.fsa", "\\xED\\xA0\\x80.fsa"},
        {"\xF4\x90\x80\x80.fsa", "\\xF4\\x90\\x80\\x80.fsa"},
        {"cut\xE2\x82.fsa", "cut\\xE2\\x82.fsa"},
        {"\xFF\xFE.fsa", "\\xFF\\xFE.fsa"},
    };
    TempDir temp;
    for (const Case& c : cases) {
        write_sample(temp.path() / "in" / c.name);
    }
    auto result = run_capsift({"-batch", "-idpath", "in", "-odpath", "out", "-summary", "t.tsv"},
                              temp.path());
    ASSERT_EQ(result.status, 0);
    const std::vector<Row> rows = read_table(temp.path() / "t.tsv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // An odd name affects only how the row is written: the sample itself is still found, read
        // and extracted.
        EXPECT_EQ(find_row(rows, "in/" + c.shown)[STATUS], "extracted");
    }
    // Without the two valid names, no byte above 0x7F is left.
    std::string table = read_file(temp.path() / "t.tsv");
    for (const std::string valid : {"caf\xC3\xA9", "\xF0\x9F\x98\x80 \xE2\x82\xAC"}) {
        // Searches again after each removal, because a name can stand in a row more than once, in
        // the input as well as in the output field.
        for (std::size_t at = table.find(valid); at != std::string::npos; at = table.find(valid)) {
            table.erase(at, valid.size());
        }
    }
    // The cast is needed where char is signed: there a byte such as 0xE9 is negative and would
    // never compare as 0x80 or more.
    EXPECT_TRUE(std::none_of(table.begin(), table.end(),
                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

struct RunDateCase {
    support::Moment start;
    std::string expected;
};

TEST(SummaryTable, RunDateIsTheRunStartInIso8601OrEmptyWhenItIsNoDate) {
    // The first rows are real dates and the others each break a limit. 2000 is a leap year because
    // 400 divides it, 1900 is not, so 29 February passes in the one and empties the field in the
    // other. Hour 24, minute 60 and second 60 are refused as well. The fourth part of the time, 99
    // in the first row, leaves no trace in the field.
    const RunDateCase cases[] = {
        {{{2003, 5, 14}, {9, 12, 30, 99}}, "2003-05-14T09:12:30"},
        {{{2004, 2, 29}, {23, 59, 59, 0}}, "2004-02-29T23:59:59"},
        {{{2000, 2, 29}, {0, 0, 0, 0}}, "2000-02-29T00:00:00"},
        {{{1900, 2, 29}, {1, 0, 0, 0}}, ""},
        {{{2003, 2, 29}, {1, 0, 0, 0}}, ""},
        {{{2003, 4, 31}, {1, 0, 0, 0}}, ""},
        {{{2003, 13, 1}, {1, 0, 0, 0}}, ""},
        {{{2003, 0, 1}, {1, 0, 0, 0}}, ""},
        {{{2003, 1, 0}, {1, 0, 0, 0}}, ""},
        {{{2003, 1, 1}, {24, 0, 0, 0}}, ""},
        {{{2003, 1, 1}, {1, 60, 0, 0}}, ""},
        {{{2003, 1, 1}, {1, 0, 60, 0}}, ""},
        {{{0, 0, 0}, {0, 0, 0, 0}}, ""},
        {{{-5, 1, 1}, {0, 0, 0, 0}}, ""},
    };
    for (const RunDateCase& c : cases) {
        // A fresh folder for each case, so that the table read below can only come from this
        // case's run.
        TempDir temp;
        support::SampleOptions options;
        options.scan_count = 50;
        options.run_start = c.start;
        write_file(temp.path() / "s.fsa", support::generate_sample(options));
        run_capsift({"-iABI", "s.fsa", "-summary", "t.tsv"}, temp.path());
        const std::vector<Row> rows = read_table(temp.path() / "t.tsv");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][RUN_DATE], c.expected)
            << c.start.date.year << "-" << int{c.start.date.month} << "-" << int{c.start.date.day};
    }
}

TEST(SummaryTable, AnAbsentRunDateIsEmpty) {
    TempDir temp;
    support::SampleOptions options;
    options.scan_count = 50;
    support::Image image = support::sample_image(options);
    // Only RUND number 1 is removed; other entries of that name stay in the image and must not be
    // used in its place.
    std::erase_if(image.entries,
                  [](const support::Entry& e) { return e.name == "RUND" && e.number == 1; });
    write_file(temp.path() / "s.fsa", support::build(image));
    run_capsift({"-iABI", "s.fsa", "-summary", "t.tsv"}, temp.path());
    const std::vector<Row> rows = read_table(temp.path() / "t.tsv");
    ASSERT_EQ(rows.size(), 1u);
    // A sample without a run date counts as extracted: the date is left empty and is no problem of
    // the sample.
    EXPECT_EQ(rows[0][STATUS], "extracted");
    EXPECT_EQ(rows[0][RUN_DATE], "");
}

// One run of the binary: args selects the mode and the input, and the test adds the options that
// all modes share.
struct ModeCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> rows;  // status and input of each line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModeCase. Failures then show the case's name and not the bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.name;
}

class SummaryModes : public testing::TestWithParam<ModeCase> {};

// A tree with one sample at each depth from 0 to 4, a subdirectory whose path does not
// fit and an entry whose path does not fit.
void write_tree(const fs::path& root) {
    write_sample(root / "s0.fsa", 1);
    // "in/" and 252 letters make a path of 255 characters, which the program does not take. The
    // name alone is still within the 255 bytes that common file systems allow, so the file can be
    // created.
    write_file(root / std::string(252, 'F'), std::vector<uint8_t>{'x'});
    write_sample(root / "a/s1.fsa", 2);
    write_sample(root / "a/b/c/s3.fsa", 3);
    // The tree modes stop above this folder: it gets a line as not visited, and its sample gets
    // none.
    write_sample(root / "a/b/c/d/s4.fsa", 4);
    // One letter less than the file above, because the closing slash brings this path to 255
    // characters too.
    fs::create_directories(root / std::string(251, 'L'));
}

// These strings must stay above kTreeRows, which copies them while the globals are initialized in
// the order of their definition.
const std::string kLong = "in/" + std::string(251, 'L') + "/";
const std::string kLongEntry = "in/" + std::string(252, 'F');
// A sample whose input path fits but whose output names do not.
const std::string kLongSample = std::string(240, 'S') + ".fsa";

TEST_P(SummaryModes, SamplesAndTheDirectoriesNotOpenedOrNotVisitedEachGetTheirLine) {
    TempDir temp;
    write_tree(temp.path() / "in");
    // A plain file given as the input folder, for the case in which opening the directory must
    // fail.
    write_file(temp.path() / "plain", std::vector<uint8_t>{'x'});
    fs::create_directories(temp.path() / "out");  // single-file mode makes none
    // A table left by an earlier run is emptied, not added to.
    write_file(temp.path() / "t.tsv", kHeader + "1\tin/earlier.fsa\n");
    // A copy, since the parameter is constant and the shared options are added to it.
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"-odpath", "out", "-summary", "t.tsv", "-strict"});

    auto result = run_capsift(args, temp.path());

    std::vector<std::pair<std::string, std::string>> got;
    for (const Row& row : read_table(temp.path() / "t.tsv")) {
        got.emplace_back(row[STATUS], row[INPUT]);
    }
    // The directory lines need the listing order of the tree; compare as sets of lines
    // where a level holds more than one subdirectory.
    std::sort(got.begin(), got.end());
    std::vector<std::pair<std::string, std::string>> expected = GetParam().rows;
    std::sort(expected.begin(), expected.end());
    // Sorted lists and not sets are compared, so a line written twice, or one left from the
    // earlier table, also fails the test.
    EXPECT_EQ(got, expected);
    const bool all_extracted = std::all_of(
        expected.begin(), expected.end(), [](const auto& row) { return row.first == "extracted"; });
    // A directory that was not opened or not visited makes a strict run end with 2, just as a
    // sample that was not extracted does.
    EXPECT_EQ(result.status, all_extracted ? 0 : 2);
}

// Shared by "-r" and "-trn", which must report the same tree alike. The 252-letter file is listed
// as skipped although its name does not end in .fsa.
const std::vector<std::pair<std::string, std::string>> kTreeRows = {
    {"extracted", "in/s0.fsa"},     {"extracted", "in/a/s1.fsa"}, {"extracted", "in/a/b/c/s3.fsa"},
    {"not_visited", "in/a/b/c/d/"}, {"not_opened", kLong},        {"skipped", kLongEntry},
};

// In single_skipped the input path has 247 characters, but "out/", 240 letters and "_RawData.dat"
// make 256. No such file is created, so the sample is skipped on its names alone, before a failed
// opening could make it not_loaded. The last argument names the tests; GoogleTest wants these
// names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, SummaryModes,
    testing::Values(
        ModeCase{"single", {"-iABI", "s0.fsa", "-idpath", "in"}, {{"extracted", "in/s0.fsa"}}},
        ModeCase{"single_not_loaded",
                 {"-iABI", "none.fsa", "-idpath", "in"},
                 {{"not_loaded", "in/none.fsa"}}},
        ModeCase{"single_skipped",
                 {"-iABI", kLongSample, "-idpath", "in"},
                 {{"skipped", "in/" + kLongSample}}},
        ModeCase{"batch", {"-batch", "-idpath", "in/a"}, {{"extracted", "in/a/s1.fsa"}}},
        ModeCase{"batch_missing", {"-batch", "-idpath", "missing"}, {{"not_opened", "missing/"}}},
        ModeCase{"batch_on_a_file", {"-batch", "-idpath", "plain"}, {{"not_opened", "plain/"}}},
        ModeCase{"recursive", {"-r", "-idpath", "in"}, kTreeRows},
        ModeCase{"tranche", {"-trn", "-idpath", "in"}, kTreeRows},
        ModeCase{"tranche_missing", {"-trn", "-idpath", "missing"}, {{"not_opened", "missing/"}}}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// One command line with the exit status it must give.
struct StatusCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    bool run;  // whether the run log was written
};

void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.name;
}

class StrictAndVersion : public testing::TestWithParam<StatusCase> {};

TEST_P(StrictAndVersion, ExitStatusAndWhetherTheRunTookPlace) {
    TempDir temp;
    write_sample(temp.path() / "in" / "s.fsa");
    auto result = run_capsift(GetParam().args, temp.path());
    EXPECT_EQ(result.status, GetParam().status);
    // The run log and the trace file appear together or not at all, so both are held against the
    // same flag.
    EXPECT_EQ(fs::exists(temp.path() / "log.txt"), GetParam().run);
    EXPECT_EQ(fs::exists(temp.path() / "trace.txt"), GetParam().run);
    // Matching the end of the argument covers "-version" and "--version" alike.
    const bool version = std::any_of(GetParam().args.begin(), GetParam().args.end(),
                                     [](const std::string& a) { return a.ends_with("-version"); });
    // Both sides are truth values: the version must end the output when it was asked for and not
    // refused, and must not in the other cases. Only the end is compared, because a notice about
    // an unrecognized argument may come before it.
    EXPECT_EQ(result.out.ends_with("capsift " CAPSIFT_VERSION "\n"),
              version && GetParam().status == 0);
}

// Status 1 means that a strict run refused its arguments, and then no log exists. Status 2 means
// that the run took place and something was not extracted. "-strict" works from any position, even
// after the argument it refuses. Without it the same mistakes leave the status at 0 and the run
// goes ahead.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrictAndVersion,
    testing::Values(
        StatusCase{"unrecognized_ends_strict_run", {"-batch", "-idpth", "in", "-strict"}, 1, false},
        StatusCase{"unrecognized_without_strict", {"-batch", "-idpth", "in"}, 0, true},
        StatusCase{"all_extracted", {"-strict", "-batch", "-idpath", "in"}, 0, true},
        StatusCase{"not_loaded", {"-iABI", "x.fsa", "-strict"}, 2, true},
        StatusCase{"not_loaded_without_strict", {"-iABI", "x.fsa"}, 0, true},
        StatusCase{"missing_directory", {"-batch", "-idpath", "gone", "-strict"}, 2, true},
        StatusCase{"missing_directory_without_strict", {"-batch", "-idpath", "gone"}, 0, true},
        StatusCase{"version", {"-version"}, 0, false},
        StatusCase{"long_version_after_a_mode", {"-batch", "--version"}, 0, false},
        StatusCase{"version_after_unrecognized", {"-x", "-version"}, 0, false},
        StatusCase{"strict_refuses_before_the_version", {"-x", "-version", "-strict"}, 1, false},
        StatusCase{"long_help", {"--help", "-batch"}, 0, false},
        StatusCase{
            "empty_directory_ends_strict_run", {"-strict", "-batch", "-idpath", ""}, 1, false},
        StatusCase{"trailing_option_ends_strict_run", {"-strict", "-batch", "-summary"}, 1, false},
        StatusCase{
            "value_that_is_an_option_ends_strict_run", {"-strict", "-otrace", "-batch"}, 1, false},
        StatusCase{"too_long_value_ends_strict_run",
                   {"-strict", "-batch", "-idpath", std::string(300, 'd')},
                   1,
                   false},
        StatusCase{
            "refused_value_without_strict", {"-batch", "-idpath", "in", "-summary"}, 0, true}),
    [](const testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

// err is compared whole, so an empty string demands that the run writes nothing to standard error.
struct ClosingLineCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* err;  // all of standard error, which is no terminal here
};

class StrictClosingLine : public testing::TestWithParam<ClosingLineCase> {};

// Beside the sample of "in", a folder of no sample ("empty"), one of files with another
// extension ("other"), a tree of empty folders ("hollow"), a file that is no sample
// ("bad.fsa") and one cut short ("cut.fsa").
TEST_P(StrictClosingLine, OnlyAStrictRunThatEndsWithStatusTwoSaysWhyOnStandardError) {
    TempDir temp;
    write_sample(temp.path() / "in" / "s.fsa");
    // An empty folder inside a tree that does have a sample must not turn a strict run into a
    // failure.
    fs::create_directories(temp.path() / "in" / "empty");
    fs::create_directories(temp.path() / "empty");
    fs::create_directories(temp.path() / "other");
    // Only the extension matters here: the file is not taken as a sample, so the run counts none
    // at all.
    write_file(temp.path() / "other" / "s.ab1", std::vector<uint8_t>{'x'});
    fs::create_directories(temp.path() / "hollow" / "a" / "b");
    // Without the ABIF tag the file is reported as not loaded, although it is also shorter than a
    // header. The next file has the tag, and that makes it damaged.
    write_file(temp.path() / "bad.fsa", std::vector<uint8_t>{'x'});
    // Shorter than the ABIF header: cut short.
    write_file(temp.path() / "cut.fsa", std::vector<uint8_t>{'A', 'B', 'I', 'F', 0, 101});
    auto result = run_capsift(GetParam().args, temp.path());
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_EQ(result.err, GetParam().err);
}

// A run that finds no sample ends with 2 under "-strict", so a wrong folder does not pass as
// success. Selecting no output file does pass, because the sample was still read without a
// problem. A folder that does not exist gives both the sentence about no samples and the count of
// one directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrictClosingLine,
    testing::Values(
        ClosingLineCase{"extracted", {"-strict", "-batch", "-idpath", "in", "-odpath", "o"}, 0, ""},
        ClosingLineCase{"tree_with_an_empty_folder", {"-strict", "-r", "-idpath", "in"}, 0, ""},
        ClosingLineCase{"no_file_selected_still_extracted",
                        {"-strict", "-batch", "-idpath", "in", "-files", "0000000"},
                        0,
                        ""},
        ClosingLineCase{"not_loaded_without_strict", {"-iABI", "bad.fsa"}, 0, ""},
        ClosingLineCase{"not_loaded",
                        {"-iABI", "bad.fsa", "-strict", "-summary", "t.tsv"},
                        2,
                        "capsift: 1 sample: 0 extracted, 1 not loaded; run log ./log.txt; "
                        "summary t.tsv\n"},
        ClosingLineCase{"damaged",
                        {"-iABI", "cut.fsa", "-strict"},
                        2,
                        "capsift: 1 sample: 0 extracted, 1 damaged; run log ./log.txt\n"},
        ClosingLineCase{"empty_folder",
                        {"-strict", "-batch", "-idpath", "empty"},
                        2,
                        "capsift: 0 samples: no sample found to process; run log ./log.txt\n"},
        ClosingLineCase{"empty_folder_without_strict", {"-batch", "-idpath", "empty"}, 0, ""},
        ClosingLineCase{"folder_of_another_extension",
                        {"-strict", "-batch", "-idpath", "other"},
                        2,
                        "capsift: 0 samples: no sample found to process; run log ./log.txt\n"},
        ClosingLineCase{"tree_of_empty_folders",
                        {"-strict", "-r", "-idpath", "hollow"},
                        2,
                        "capsift: 0 samples: no sample found to process; run log ./log.txt\n"},
        ClosingLineCase{"tranche_over_empty_folders",
                        {"-strict", "-trn", "-idpath", "hollow"},
                        2,
                        "capsift: 0 samples: no sample found to process; run log ./log.txt\n"},
        ClosingLineCase{"missing_folder",
                        {"-strict", "-batch", "-idpath", "gone"},
                        2,
                        "capsift: 0 samples: no sample found to process; 1 directory not "
                        "opened or not visited; run log ./log.txt\n"}),
    [](const testing::TestParamInfo<ClosingLineCase>& info) { return info.param.name; });

TEST(StrictAndVersion, LongHelpPrintsTheFullHelpToStandardOutputAndHelpTheUsageTextToError) {
    TempDir temp;
    auto help = run_capsift({"-x", "-help"}, temp.path());
    auto long_help = run_capsift({"-x", "--help"}, temp.path());
    // "-help" keeps the notice about "-x" on standard output and sends the usage text to standard
    // error.
    EXPECT_EQ(help.out, "Unrecognized -x argument.\n");
    EXPECT_TRUE(help.err.starts_with("Usage: "));
    // Here the help text itself must come first, so no notice about "-x" stands before it.
    EXPECT_TRUE(long_help.out.starts_with("capsift " CAPSIFT_VERSION ": "));
    EXPECT_EQ(long_help.err, "");
}

TEST(SummaryTable, ATableThatCannotBeWrittenEndsTheRunWithStatusOneAfterItsSamples) {
    TempDir temp;
    write_sample(temp.path() / "in" / "s.fsa");
    // On Linux /dev/full can be opened, but writes to it fail for lack of space. The error
    // therefore shows up only when the table is written, not at the start of the run.
    auto result = run_capsift(
        {"-batch", "-idpath", "in", "-odpath", "out", "-summary", "/dev/full", "-strict"},
        temp.path());
    // The failed table decides the status even under "-strict", where the sample alone would have
    // given 0.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(without_time_stamps(result.out),
              announcement("out/") + "Error writing /dev/full file.\n");
    // Checked on the unstripped output as well, so that nothing removed with the time stamps can
    // follow the error unnoticed.
    EXPECT_TRUE(result.out.ends_with("Error writing /dev/full file.\n"));
    // Just the two stamps: the failure of the table is told on standard output and adds no line to
    // the run log.
    EXPECT_EQ(line_count(temp.path() / "log.txt"), 2u);
    // The sample's own files are there and not empty, so losing the table does not lose the
    // results.
    EXPECT_NE(read_file(temp.path() / "out" / "s_RawData.dat"), "");
}

TEST(SummaryTable, ATableThatCannotBeOpenedEndsTheRunBeforeAnySample) {
    TempDir temp;
    write_sample(temp.path() / "in" / "s.fsa");
    // The folder no/such does not exist, so the table cannot even be created.
    auto result =
        run_capsift({"-batch", "-idpath", "in", "-summary", "no/such/t.tsv"}, temp.path());
    EXPECT_EQ(result.status, 1);
    // The whole output is this message, without the announcement that a run prints.
    EXPECT_EQ(result.out, "Cannot open no/such/t.tsv output file.\n");
    // No run log means that the table is opened before the log, and a failure there leaves none
    // behind.
    EXPECT_FALSE(fs::exists(temp.path() / "log.txt"));
}

}  // namespace
}  // namespace batch_test
