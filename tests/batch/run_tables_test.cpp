// SPDX-License-Identifier: MIT
// The run's peak table ("-peaks") and report ("-report") end to end with the real binary:
// the peak table's lines are the rows of every sample's _CPeakData with "-size" (the
// instrument's _PeakData without), in the run's order, with the sample's input, name and
// well on each; their texts are escaped, the table's as the summary table's, the report's
// as HTML; and both are opened, refused and failed as the summary table is. The report in
// a browser is the acceptance check report_check.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "batch_fixtures.h"
#include "summary_rows.h"
#include "support/real_sample_files.h"
#include "support/sample_generator.h"

namespace batch_test {
namespace {

using capsift_test::read_file;
using capsift_test::TempDir;

enum PeakColumn {
    P_INPUT,
    P_SAMPLE,
    P_WELL,
    P_DYE,
    P_DYE_NAME,
    P_POSITION,
    P_SIZE,
    P_HEIGHT,
    P_AREA,
    P_BEGIN,
    P_END,
    P_OFF_SCALE,
    P_STANDARD_SIZE,
    PEAK_COLUMNS,
};

const std::string kPeakHeader =
    "input\tsample\twell\tdye\tdye_name\tposition\tsize\theight\tarea\tbegin\tend\toff_scale\t"
    "standard_size\n";

// The lines of a tab-separated file after its header, split into fields.
std::vector<Row> rows_after_header(const std::string& text, const std::string& header) {
    EXPECT_EQ(text.substr(0, header.size()), header);
    std::vector<Row> rows;
    for (const std::string& line : split(text.substr(header.size()), '\n')) {
        if (!line.empty()) {
            rows.push_back(split(line, '\t'));
        }
    }
    return rows;
}

// A small generated sample at `file` whose name at the instrument (SpNm) is `name`.
void write_named_sample(const fs::path& file, const std::string& name) {
    support::SampleOptions options;
    options.scan_count = 300;
    support::Image image = support::sample_image(options);
    image.entries.push_back(support::p_string("SpNm", 1, name));
    fs::create_directories(file.parent_path());
    support::write_file(file, support::build(image));
}

const std::string kComputedHeader =
    "dye\tdye_name\tposition\theight\tbegin\tend\tarea\tsize\tstandard_size\n";

// The peak table's lines of one sample in the fields of its _CPeakData.
Row as_computed_row(const Row& peak) {
    return {peak[P_DYE], peak[P_DYE_NAME], peak[P_POSITION], peak[P_HEIGHT],       peak[P_BEGIN],
            peak[P_END], peak[P_AREA],     peak[P_SIZE],     peak[P_STANDARD_SIZE]};
}

// Every sample of the summary, in its order, has its _CPeakData rows as the next lines of
// the peak table, with its input and well; nothing else is in the table.
void expect_every_computed_peak_file(const fs::path& work) {
    const std::vector<Row> summary = read_table_with_sizing(work / "summary.tsv");
    const std::vector<Row> peaks = rows_after_header(read_file(work / "peaks.tsv"), kPeakHeader);
    std::size_t next = 0;
    std::size_t samples = 0;
    for (const Row& sample : summary) {
        if (sample[STATUS] != "extracted") {
            continue;
        }
        ++samples;
        std::string computed = sample[OUTPUT];
        computed.replace(computed.rfind("_RawData"), 8, "_CPeakData");
        for (const Row& row : rows_after_header(read_file(work / computed), kComputedHeader)) {
            ASSERT_LT(next, peaks.size()) << computed;
            const Row& peak = peaks[next++];
            ASSERT_EQ(peak.size(), static_cast<std::size_t>(PEAK_COLUMNS));
            EXPECT_EQ(as_computed_row(peak), row) << computed;
            EXPECT_EQ(peak[P_INPUT], sample[INPUT]);
            EXPECT_EQ(peak[P_SAMPLE], sample[SAMPLE_NAME_SIZED]);
            EXPECT_EQ(peak[P_WELL], sample[WELL_SIZED]);
            EXPECT_TRUE(peak[P_OFF_SCALE] == "0" || peak[P_OFF_SCALE] == "1");
        }
    }
    EXPECT_GT(samples, 0u);
    EXPECT_EQ(next, peaks.size());
}

TEST(RunTables, ThePeakTableHoldsTheRowsOfEverySamplesComputedPeakFile) {
    TempDir temp;
    std::vector<support::WrittenFile> written;
    ASSERT_EQ(support::generate_run_folder(temp.path() / "in", {}, written), 0);
    auto result = run_capsift({"-batch", "-idpath", "in", "-odpath", "out", "-size", "auto",
                               "-summary", "summary.tsv", "-peaks", "peaks.tsv"},
                              temp.path());
    ASSERT_EQ(result.status, 0);
    expect_every_computed_peak_file(temp.path());
}

TEST(RunTables, ThePeakTableOfTheRealSamplesHoldsTheRowsOfTheirComputedPeakFiles) {
    if (support::real_sample_files(CAPSIFT_REAL_SAMPLES).empty()) {
        GTEST_SKIP() << "no real sample files below " << CAPSIFT_REAL_SAMPLES;
    }
    TempDir temp;
    auto result =
        run_capsift({"-r", "-idpath", std::string(CAPSIFT_REAL_SAMPLES) + "/", "-odpath", "out/",
                     "-size", "auto", "-summary", "summary.tsv", "-peaks", "peaks.tsv"},
                    temp.path());
    ASSERT_EQ(result.status, 0);
    expect_every_computed_peak_file(temp.path());
}

// Without "-size" the lines are the instrument's peaks, as many as the summary counts,
// with no off-scale mark and no standard fragment.
TEST(RunTables, WithoutSizingThePeakTableHoldsTheInstrumentsPeaks) {
    TempDir temp;
    write_sample(temp.path() / "in" / "a.fsa", 1);
    write_sample(temp.path() / "in" / "b.fsa", 2);
    auto result = run_capsift(
        {"-batch", "-idpath", "in", "-summary", "summary.tsv", "-peaks", "peaks.tsv"}, temp.path());
    ASSERT_EQ(result.status, 0);
    const std::vector<Row> peaks =
        rows_after_header(read_file(temp.path() / "peaks.tsv"), kPeakHeader);
    std::size_t next = 0;
    for (const Row& sample : read_table(temp.path() / "summary.tsv")) {
        const std::size_t count = std::stoul(sample[PEAKS]);
        ASSERT_GT(count, 0u);
        for (std::size_t k = 0; k < count; ++k, ++next) {
            ASSERT_LT(next, peaks.size());
            const Row& peak = peaks[next];
            ASSERT_EQ(peak.size(), static_cast<std::size_t>(PEAK_COLUMNS));
            EXPECT_EQ(peak[P_INPUT], sample[INPUT]);
            EXPECT_EQ(peak[P_WELL], "A01");
            EXPECT_EQ(peak[P_OFF_SCALE] + peak[P_STANDARD_SIZE], "");
            EXPECT_FALSE(peak[P_SIZE].empty());
        }
    }
    EXPECT_EQ(next, peaks.size());
}

// With "-alleles" every allele of the genotype table is a line of the peak table: of its
// sample, in its locus, with its designation and size, and called.
TEST(RunTables, WithAllelesThePeakTableTellsTheLocusAlleleAndCallOfEveryCalledPeak) {
    const fs::path run = fs::path(CAPSIFT_REAL_RUNS) / "cofiler-strbase";
    if (!fs::is_directory(run)) {
        GTEST_SKIP() << "no real run at " << run;
    }
    TempDir temp;
    auto result = run_capsift({"-batch", "-idpath", run.string() + "/", "-odpath", "out/",
                               "-alleles", "Cofiler", "-genotypes", "g.tsv", "-peaks", "p.tsv"},
                              temp.path());
    ASSERT_EQ(result.status, 0);
    const std::vector<Row> peaks = rows_after_header(
        read_file(temp.path() / "p.tsv"),
        kPeakHeader.substr(0, kPeakHeader.size() - 1) + "\tlocus\tallele\tcall\n");
    std::size_t alleles = 0;
    for (const Row& line :
         rows_after_header(read_file(temp.path() / "g.tsv"),
                           "input\tsample\tlocus\talleles\tstatus\tflags\tsizes\theights\n")) {
        ASSERT_EQ(line.size(), 8u);
        const std::vector<std::string> designations = split(line[3], ',');
        const std::vector<std::string> sizes = split(line[6], ',');
        ASSERT_EQ(designations.size(), sizes.size());
        for (std::size_t a = 0; a < designations.size(); ++a, ++alleles) {
            const Row wanted = {line[0], line[2], designations[a], sizes[a], "called"};
            EXPECT_EQ(std::count_if(peaks.begin(), peaks.end(),
                                    [&](const Row& p) {
                                        return Row{p[P_INPUT], p[PEAK_COLUMNS], p[PEAK_COLUMNS + 1],
                                                   p[P_SIZE], p[PEAK_COLUMNS + 2]} == wanted;
                                    }),
                      1)
                << line[0] << " " << line[2] << " " << designations[a];
        }
    }
    EXPECT_GT(alleles, 50u);
    for (const Row& p : peaks) {
        ASSERT_EQ(p.size(), static_cast<std::size_t>(PEAK_COLUMNS + 3));
    }
}

// A sample's recorded name reaches the table escaped, so that no byte of it can break a
// line, a field or the encoding.
TEST(RunTables, ThePeakTableEscapesTheTextsOfTheSample) {
    TempDir temp;
    write_named_sample(temp.path() / "in" / "s.fsa", "<script>x\tcaf\xE9\n");
    auto result = run_capsift({"-batch", "-idpath", "in", "-peaks", "p.tsv"}, temp.path());
    ASSERT_EQ(result.status, 0);
    const std::vector<Row> peaks = rows_after_header(read_file(temp.path() / "p.tsv"), kPeakHeader);
    ASSERT_FALSE(peaks.empty());
    for (const Row& peak : peaks) {
        ASSERT_EQ(peak.size(), static_cast<std::size_t>(PEAK_COLUMNS));
        EXPECT_EQ(peak[P_SAMPLE], "<script>x\\tcaf\\xE9\\n");
    }
}

// Every sample has its section in the report, with every text of it escaped: a name that
// holds markup shows as text and cannot run as a script or break the page.
TEST(RunTables, TheReportHasASectionOfEverySampleWithItsTextsEscaped) {
    TempDir temp;
    write_named_sample(temp.path() / "in" / "a<b>&'.fsa", "<script>alert(1)</script>\xE9");
    capsift_test::write_file(temp.path() / "in" / "broken.fsa", "not a sample\n");
    auto result = run_capsift({"-batch", "-idpath", "in", "-report", "r.html"}, temp.path());
    ASSERT_EQ(result.status, 0);
    const std::string page = read_file(temp.path() / "r.html");
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
    EXPECT_TRUE(page.ends_with("</html>\n"));
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_EQ(page.find("a<b>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;\\xE9"), std::string::npos);
    EXPECT_NE(page.find("data-file=\"a&lt;b&gt;&amp;&#39;.fsa\""), std::string::npos);
    EXPECT_NE(page.find("<section class=\"sample\" data-status=\"not_loaded\" data-dir=\"in/\" "
                        "data-file=\"broken.fsa\""),
              std::string::npos);
    std::size_t sections = 0;
    for (std::size_t at = page.find("<section class=\"sample\""); at != std::string::npos;
         at = page.find("<section class=\"sample\"", at + 1)) {
        ++sections;
    }
    EXPECT_EQ(sections, 2u);
}

// Named so that it is the run log or another table, the peak table or report is refused before
// any file is touched; a table that cannot be opened ends the run before any sample, and
// one that cannot be written ends it with status 1 after its samples.
TEST(RunTables, ThePeakTableAndReportAreRefusedOpenedAndFailedAsTheSummaryTableIs) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // standard output, time stamps and the output folder's line left out
        bool log_written;
    };
    const Case cases[] = {
        {{"-peaks", "./log.txt"},
         1,
         "The files ./log.txt and ./log.txt are the same file.\n",
         false},
        {{"-summary", "t.tsv", "-peaks", ".//t.tsv"},
         1,
         "The files .//t.tsv and t.tsv are the same file.\n",
         false},
        {{"-peaks", "p.tsv", "-report", "./p.tsv"},
         1,
         "The files ./p.tsv and p.tsv are the same file.\n",
         false},
        {{"-peaks", "no/such/p.tsv"}, 1, "Cannot open no/such/p.tsv output file.\n", false},
        {{"-report", "/dev/full"}, 1, "Error writing /dev/full file.\n", true},
        {{"-peaks", ""}, 0, "Value of the argument -peaks is missing.\n", true},
        {{"-peaks", "/dev/full"}, 1, "Error writing /dev/full file.\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        TempDir temp;
        write_sample(temp.path() / "in" / "s.fsa");
        std::vector<std::string> args = {"-batch", "-idpath", "in", "-odpath", "out"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto result = run_capsift(args, temp.path());
        EXPECT_EQ(result.status, c.status);
        std::string out = without_time_stamps(result.out);
        if (c.log_written) {
            const std::string announced = announcement("out/");
            EXPECT_NE(out.find(announced), std::string::npos) << out;
            out.erase(out.find(announced), announced.size());
        }
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(fs::exists(temp.path() / "log.txt"), c.log_written);
    }
}

}  // namespace
}  // namespace batch_test
