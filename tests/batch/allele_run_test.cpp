// SPDX-License-Identifier: MIT
// Runs of the capsift binary that call alleles ("-alleles"), over run folders of synthetic
// samples of a built-in kit: an allelic ladder at every allele of the kit, shifted off the
// kit's approximate sizes as real ladders are, and samples with known alleles and the
// artefacts a caller must see through. The genotype table, the allele files, the ladder
// stage (a ladder whose name puts it among the profiles is processed first), a sample of another
// instrument run, a folder without a ladder, "-strict", and a parallel run, which must
// give every file as the one-thread run does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "alleles/builtin_kits.h"
#include "alleles/panel.h"
#include "batch_fixtures.h"
#include "summary_rows.h"
#include "support/sample_generator.h"

namespace batch_test {
namespace {

using capsift_test::read_file;
using capsift_test::TempDir;

// Real ladders sit some base pairs away from the kit's approximate sizes.
constexpr double kShiftBp = 2.4;

const capsift::Panel& cofiler() {
    static capsift::Panel panel = [] {
        capsift::Panel p;
        capsift::PanelError error;
        EXPECT_EQ(capsift::parse_panel(capsift::find_builtin_kit("Cofiler")->panel_text, p, error),
                  0);
        return p;
    }();
    return panel;
}

// The size of an allele of the ladder as the synthetic run places it: its ladder allele's,
// or for a designation that the ladder lacks, the size its repeats give from the allele
// below it.
double allele_bp(const std::string& locus_name, const std::string& designation) {
    const capsift::Panel& panel = cofiler();
    const capsift::Locus& locus = panel.loci[capsift::find_locus(panel, locus_name)];
    capsift::Designation wanted;
    EXPECT_TRUE(capsift::read_designation(designation, locus.repeat_bp, wanted)) << designation;
    const int32_t wanted_bp = capsift::designation_bp(wanted, locus.repeat_bp);
    const capsift::LadderAllele* below = &locus.alleles[0];
    for (int32_t a = 0; a < locus.allele_count; ++a) {
        if (capsift::designation_bp(locus.alleles[a].designation, locus.repeat_bp) <= wanted_bp) {
            below = &locus.alleles[a];
        }
    }
    return below->nominal_bp + kShiftBp + wanted_bp -
           capsift::designation_bp(below->designation, locus.repeat_bp);
}

struct Peak {
    const char* locus;
    const char* designation;
    int height;
    double offset_bp = 0;  // beside the allele: -4 a stutter, -1 a minus-A peak
    bool off_scale = false;
};

support::Fragment fragment(const Peak& peak) {
    const capsift::Panel& panel = cofiler();
    const capsift::Locus& locus = panel.loci[capsift::find_locus(panel, peak.locus)];
    return {locus.dye, allele_bp(peak.locus, peak.designation) + peak.offset_bp, peak.height,
            peak.off_scale};
}

// A sample of the run folder: its file name and its peaks.
struct Planned {
    std::string file_name;
    std::vector<Peak> peaks;
    uint64_t seed = 1;
    int day = 14;  // of the instrument run's start: another day, another run
};

std::vector<Peak> ladder_peaks() {
    std::vector<Peak> peaks;
    const capsift::Panel& panel = cofiler();
    for (int32_t l = 0; l < panel.locus_count; ++l) {
        const capsift::Locus& locus = panel.loci[l];
        for (int32_t a = 0; a < locus.allele_count; ++a) {
            peaks.push_back({locus.name, locus.alleles[a].designation.text, 1200 + 40 * (a % 5)});
        }
    }
    return peaks;
}

// The control DNA's genotype at every locus, with `switched` one allele other.
std::vector<Peak> control_peaks(bool switched) {
    return {{"D3S1358", "14", 900}, {"D3S1358", switched ? "16" : "15", 850},
            {"D16S539", "11", 800}, {"D16S539", "12", 760},
            {"AMEL", "X", 1500},    {"TH01", "8", 700},
            {"TH01", "9.3", 650},   {"TPOX", "8", 1400},
            {"CSF1PO", "10", 600},  {"CSF1PO", "12", 580},
            {"D7S820", "10", 640},  {"D7S820", "11", 610}};
}

// A case sample with the artefacts beside its alleles.
std::vector<Peak> case_peaks() {
    return {{"D3S1358", "15", 1000},     {"D3S1358", "17", 900},
            {"D3S1358", "15", 90, -4.0},  // a stutter of 15
            {"D16S539", "11", 1500},      // a homozygote
            {"AMEL", "X", 800},          {"AMEL", "Y", 700},
            {"TH01", "6", 600},          {"TH01", "9.3", 550},
            {"TH01", "6", 100, -1.0},                            // the minus-A peak of 6
            {"TPOX", "8", 900},          {"TPOX", "10.2", 800},  // a microvariant off the ladder
            {"CSF1PO", "11", 30},                                // drops out below the threshold
            {"D7S820", "9", 700},        {"D7S820", "12", 650, 0, true}};  // off scale
}

void write_planned(const fs::path& folder, const Planned& planned) {
    fs::create_directories(folder);
    support::SampleOptions options;
    options.scan_count = 9000;
    options.seed = planned.seed;
    options.peak_threshold = 20;  // as low as the artefacts that calling must see through
    options.run_start = {{2003, 5, static_cast<uint8_t>(planned.day)}, {9, 12, 30, 0}};
    for (const Peak& peak : planned.peaks) {
        options.fragments.push_back(fragment(peak));
    }
    ASSERT_EQ(support::write_file(folder / planned.file_name, support::generate_sample(options)),
              0);
}

// The folder of the run: the ladder's name puts it among the profiles, so that the
// ladder stage, not the group order, has it assigned before the samples.
void write_run_folder(const fs::path& folder, bool with_ladder) {
    fs::create_directories(folder);
    std::vector<Planned> plan = {
        {"B01_case.fsa", case_peaks(), 2},
        {"C01_positive_control.fsa", control_peaks(false), 3},
        {"C02_Positive Control.fsa", control_peaks(true), 4},
        {"D01(-)CNTL.fsa", {{"TH01", "8", 20}}, 5},
        {"D02_blank.fsa", {{"TPOX", "9", 300}}, 6},
        {"E01_other_run.fsa", control_peaks(false), 7, 15},
    };
    if (with_ladder) {
        plan.push_back({"Z01_Cofiler_Ladder.fsa", ladder_peaks(), 8});
    }
    for (const Planned& planned : plan) {
        write_planned(folder, planned);
    }
}

// The genotype table by sample and locus: alleles, status and flags.
struct Call {
    std::string alleles;
    std::string status;
    std::string flags;
};
using Calls = std::map<std::string, std::map<std::string, Call>>;

Calls read_calls(const std::string& table, std::vector<std::string>& order) {
    Calls calls;
    std::vector<std::string> lines = split(table, '\n');
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "input\tsample\tlocus\talleles\tstatus\tflags\tsizes\theights");
    for (size_t k = 1; k < lines.size(); ++k) {
        if (lines[k].empty()) {
            continue;
        }
        std::vector<std::string> f = split(lines[k], '\t');
        EXPECT_EQ(f.size(), 8u) << lines[k];
        if (f.size() != 8) {
            continue;
        }
        EXPECT_EQ(f[0], "input/" + f[1]);
        EXPECT_EQ(split(f[6], ',').size(), split(f[3], ',').size()) << lines[k];
        EXPECT_EQ(split(f[7], ',').size(), split(f[3], ',').size()) << lines[k];
        if (order.empty() || order.back() != f[1]) {
            order.push_back(f[1]);
        }
        calls[f[1]][f[2]] = {f[3], f[4], f[5]};
    }
    return calls;
}

const std::vector<std::string> RUN_ARGS = {"-batch",    "-idpath",  "input",      "-odpath",
                                           "output",    "-alleles", "COFILER",    "-genotypes",
                                           "calls.tsv", "-summary", "summary.tsv"};

struct CalledRun {
    TempDir dir;
    capsift_test::ProgramResult result;
    Calls calls;
    std::vector<std::string> order;  // the samples in the table's order
};

void call_run(CalledRun& run, bool with_ladder, std::vector<std::string> extra = {}) {
    write_run_folder(run.dir.path() / "input", with_ladder);
    std::vector<std::string> args = RUN_ARGS;
    args.insert(args.end(), extra.begin(), extra.end());
    run.result = run_capsift(args, run.dir.path());
    run.calls = read_calls(read_file(run.dir.path() / "calls.tsv"), run.order);
}

// The summary's column "loci_called" by the file name of its sample.
std::map<std::string, std::string> loci_called_column(const CalledRun& run) {
    std::map<std::string, std::string> loci_called;
    const std::vector<std::string> summary = split(read_file(run.dir.path() / "summary.tsv"), '\n');
    EXPECT_FALSE(summary.empty());
    if (summary.empty()) {
        return loci_called;
    }
    const std::vector<std::string> columns = split(summary.front(), '\t');
    const auto column = std::find(columns.begin(), columns.end(), "loci_called");
    EXPECT_NE(column, columns.end());
    const auto at = static_cast<size_t>(column - columns.begin());
    for (size_t k = 1; k < summary.size() && column != columns.end(); ++k) {
        const std::vector<std::string> f = split(summary[k], '\t');
        if (f.size() == columns.size()) {
            loci_called[fs::path(f[1]).filename().string()] = f[at];
        }
    }
    return loci_called;
}

TEST(AlleleRun, CallsKnownAllelesAgainstTheFolderLadder) {
    CalledRun run;
    call_run(run, true);
    EXPECT_EQ(run.result.status, 0);
    // One line per sample and locus, in the order the samples are processed: the negative
    // control of its group last.
    ASSERT_EQ(run.calls.size(), 7u);
    // The ladder first, though its name puts it last among the profiles, then the others in
    // their groups' order: the negative control's group last.
    EXPECT_EQ(run.order.front(), "Z01_Cofiler_Ladder.fsa");
    EXPECT_EQ(run.order.back(), "D01(-)CNTL.fsa");
    for (const auto& [sample, loci] : run.calls) {
        EXPECT_EQ(loci.size(), 7u) << sample;
    }
    // The ladder's own lines: every allele assigned.
    const capsift::Panel& panel = cofiler();
    for (int32_t l = 0; l < panel.locus_count; ++l) {
        const Call& call = run.calls["Z01_Cofiler_Ladder.fsa"][panel.loci[l].name];
        EXPECT_EQ(call.status, "ladder") << panel.loci[l].name;
        EXPECT_EQ(split(call.alleles, ',').size(), static_cast<size_t>(panel.loci[l].allele_count))
            << panel.loci[l].name;
    }
    struct Expected {
        const char* sample;
        const char* locus;
        const char* alleles;
        const char* status;
        const char* flags;
    };
    const Expected expected[] = {
        {"B01_case.fsa", "D3S1358", "15,17", "called", ""},  // its stutter left out
        {"B01_case.fsa", "D16S539", "11", "called", ""},
        {"B01_case.fsa", "AMEL", "X,Y", "called", ""},
        {"B01_case.fsa", "TH01", "6,9.3", "called", ""},  // its minus-A peak left out
        {"B01_case.fsa", "TPOX", "8,10.2", "review", "off_ladder"},
        {"B01_case.fsa", "CSF1PO", "", "no_call", ""},
        {"B01_case.fsa", "D7S820", "9,12", "review", "off_scale"},
        {"C01_positive_control.fsa", "TH01", "8,9.3", "called", ""},
        {"C01_positive_control.fsa", "TPOX", "8", "called", ""},
        {"C02_Positive Control.fsa", "D3S1358", "14,16", "review", "control_mismatch"},
        {"C02_Positive Control.fsa", "D16S539", "11,12", "called", ""},
        {"D01(-)CNTL.fsa", "TH01", "", "no_call", ""},
        {"D02_blank.fsa", "TPOX", "9", "review", "peaks_in_negative"},
        {"E01_other_run.fsa", "D7S820", "10,11", "called", "other_run_ladder"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.sample) + " " + e.locus);
        const Call& call = run.calls[e.sample][e.locus];
        EXPECT_EQ(call.alleles, e.alleles);
        EXPECT_EQ(call.status, e.status);
        EXPECT_EQ(call.flags, e.flags);
    }
    // The summary's column of the loci called, or assigned on a ladder.
    std::map<std::string, std::string> loci_called = loci_called_column(run);
    EXPECT_EQ(loci_called["B01_case.fsa"], "4/7");
    EXPECT_EQ(loci_called["C01_positive_control.fsa"], "7/7");
    EXPECT_EQ(loci_called["Z01_Cofiler_Ladder.fsa"], "7/7");
    // The allele file tells why a peak of a locus was not called.
    const std::string alleles = read_file(run.dir.path() / "output" / "B01_case_Alleles.dat");
    EXPECT_EQ(split(alleles, '\n').front(),
              "locus\tdye\tposition\tsize\theight\tdesignation\tcall\toff_ladder\toff_scale");
    for (const char* why : {"\tstutter\t", "\tminus_a\t", "\tbelow_threshold\t"}) {
        EXPECT_NE(alleles.find(why), std::string::npos) << why << alleles;
    }
    // The computed peaks end in their off-scale mark, which only a run that calls adds.
    const std::vector<std::string> peaks =
        split(read_file(run.dir.path() / "output" / "B01_case_CPeakData.dat"), '\n');
    EXPECT_EQ(peaks.front(),
              "dye\tdye_name\tposition\theight\tbegin\tend\tarea\tsize\tstandard_size\toff_scale");
    // Of the kit's dyes, the off-scale allele's peak alone is marked.
    EXPECT_EQ(std::count_if(peaks.begin(), peaks.end(),
                            [](const std::string& line) {
                                return !line.starts_with("4\t") && line.ends_with("\t1");
                            }),
              1);
}

// "-ladder" names a ladder for the folders without one of their own: their samples are
// called against it, as against another run's ladder. The table's lines keep their shape
// whatever the names of the samples.
TEST(AlleleRun, AFolderWithoutALadderIsCalledAgainstTheLadderGiven) {
    CalledRun run;
    write_planned(run.dir.path() / "ladder", {"Z01_Cofiler_Ladder.fsa", ladder_peaks(), 8});
    // Names that would break the table's shape or encoding are escaped, as in the summary.
    write_planned(run.dir.path() / "input", {"E02_tab\there.fsa", control_peaks(false), 9});
    write_planned(run.dir.path() / "input", {"E03_\xff.fsa", control_peaks(false), 10});
    call_run(run, false, {"-ladder", "ladder/Z01_Cofiler_Ladder.fsa"});
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(run.calls["E02_tab\\there.fsa"]["TH01"].alleles, "8,9.3");
    EXPECT_EQ(run.calls["E03_\\xFF.fsa"]["TH01"].alleles, "8,9.3");
    const Call& call = run.calls["B01_case.fsa"]["D16S539"];
    EXPECT_EQ(call.alleles, "11");
    EXPECT_EQ(call.status, "called");
    EXPECT_EQ(call.flags, "other_run_ladder");
    EXPECT_EQ(run.calls["C01_positive_control.fsa"]["TH01"].alleles, "8,9.3");
}

// A ladder whose locus cannot be assigned is not counted as assigned at that locus.
TEST(AlleleRun, ALadderLocusRefusedIsNotCountedAsAssigned) {
    CalledRun run;
    std::vector<Peak> peaks = ladder_peaks();
    std::erase_if(peaks, [](const Peak& p) { return std::string(p.locus) == "D7S820"; });
    write_planned(run.dir.path() / "input", {"Y01_Cofiler_Ladder.fsa", peaks, 11});
    call_run(run, true);
    EXPECT_EQ(run.calls["Y01_Cofiler_Ladder.fsa"]["D7S820"].flags, "ladder_refused");
    EXPECT_EQ(run.calls["Y01_Cofiler_Ladder.fsa"]["TH01"].flags, "");
    std::map<std::string, std::string> loci_called = loci_called_column(run);
    EXPECT_EQ(loci_called["Y01_Cofiler_Ladder.fsa"], "6/7");
    EXPECT_EQ(loci_called["Z01_Cofiler_Ladder.fsa"], "7/7");
}

TEST(AlleleRun, StrictCountsSamplesToReviewAndFoldersWithoutALadder) {
    for (bool with_ladder : {true, false}) {
        SCOPED_TRACE(with_ladder ? "with a ladder" : "without a ladder");
        CalledRun run;
        call_run(run, with_ladder, {"-strict"});
        EXPECT_EQ(run.result.status, 2);
        // The closing line says why: the samples to review, or without a ladder.
        EXPECT_NE(run.result.err.find(with_ladder ? "; alleles: 3 called, 3 to review, 1 ladder;"
                                                  : "; alleles: 0 called, 0 to review, 6 "
                                                    "without a ladder;"),
                  std::string::npos)
            << run.result.err;
        if (!with_ladder) {
            for (const auto& [locus, call] : run.calls["B01_case.fsa"]) {
                EXPECT_EQ(call.status, "no_ladder") << locus;
                EXPECT_EQ(call.alleles, "") << locus;
            }
        }
    }
}

// What "-alleles" and "-genotypes" refuse ends the run before any sample or file is
// touched, with status 1; "-alleles list" answers with the kits and ends with status 0.
TEST(AlleleRun, RefusedValuesEndTheRunFirstAndListNamesTheKits) {
    struct Case {
        std::vector<std::string> args;
        std::string panel;  // the text of panel.tsv; none: no file
        std::string out;    // what standard output starts with
        int status;
    };
    const std::string kit_line = "Cofiler: D3S1358, D16S539, AMEL, TH01, TPOX, CSF1PO, D7S820\n";
    const Case cases[] = {
        {{"-alleles", "list"}, "", "", 0},
        {{"-genotypes", "calls.tsv"}, "", "The option -genotypes needs the option -alleles.\n", 1},
        {{"-alleles", "nokit"}, "", "Cannot open nokit input file.\n", 1},
        {{"-alleles", "panel.tsv"},
         "#kit\tMine\nD3S1358\t0\t4\t12@113 13@117\nTH01\tseven\t4\t5@168\n",
         "Line 3 of the panel file panel.tsv is refused: ",
         1},
        {{"-alleles", "Cofiler", "-genotypes", "log.txt"},
         "",
         "The files log.txt and ./log.txt are the same file.\n",
         1},
        // A table named as the panel file that the run reads would overwrite it.
        {{"-alleles", "panel.tsv", "-genotypes", "panel.tsv"},
         "#kit\tMine\nD3S1358\t0\t4\t12@113 13@117\n",
         "The -genotypes file panel.tsv is the -alleles file panel.tsv that the run reads.\n",
         1},
        {{"-ladder", "input/B01_case.fsa"},
         "",
         "The option -ladder needs the option -alleles.\n",
         1},
        {{"-alleles", "Cofiler", "-ladder", "noladder.fsa"},
         "",
         "Cannot open noladder.fsa input file.\n",
         1},
        {{"-alleles", "Cofiler", "-ladder", "input/B01_case.fsa"},
         "",
         "The allelic ladder input/B01_case.fsa is refused at the locus ",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        TempDir fresh;
        write_planned(fresh.path() / "input", {"B01_case.fsa", case_peaks(), 2});
        if (!c.panel.empty()) {
            ASSERT_EQ(capsift_test::write_file(fresh.path() / "panel.tsv", c.panel), 0);
        }
        std::vector<std::string> args = {"-batch", "-idpath", "input", "-odpath", "output"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto result = run_capsift(args, fresh.path());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);
        EXPECT_FALSE(fs::exists(fresh.path() / "output")) << "no sample was touched";
        EXPECT_FALSE(fs::exists(fresh.path() / "log.txt"));
        if (!c.panel.empty()) {
            EXPECT_EQ(read_file(fresh.path() / "panel.tsv"), c.panel);
        }
        if (c.args[1] == "list") {
            EXPECT_NE(result.out.find(kit_line), std::string::npos) << result.out;
            EXPECT_EQ(split(result.out, '\n').size(), 5u) << result.out;  // and its line end
        }
    }
}

// With "-j 4", the folder's samples wait for its ladder, and every file comes out as in the
// one-thread run.
TEST(AlleleRun, AParallelRunCallsAsOneThreadDoes) {
    TempDir one;
    TempDir four;
    for (const TempDir* dir : {&one, &four}) {
        write_run_folder(dir->path() / "input" / "a", true);
        write_run_folder(dir->path() / "input" / "b", false);
    }
    std::vector<std::string> args = {"-r",        "-idpath",  "input",      "-odpath",
                                     "output",    "-alleles", "cofiler",    "-genotypes",
                                     "calls.tsv", "-summary", "summary.tsv"};
    auto single = run_capsift(args, one.path());
    args.insert(args.end(), {"-j", "4"});
    auto many = run_capsift(args, four.path());
    EXPECT_EQ(many.status, single.status);
    EXPECT_EQ(without_time_stamps(many.out), without_time_stamps(single.out));
    for (const char* file : {"calls.tsv", "summary.tsv", "trace.txt"}) {
        EXPECT_EQ(read_file(four.path() / file), read_file(one.path() / file)) << file;
    }
    EXPECT_EQ(without_time_stamps(read_file(four.path() / "log.txt")),
              without_time_stamps(read_file(one.path() / "log.txt")));
    for (const char* folder : {"a", "b"}) {
        for (const fs::directory_entry& e :
             fs::directory_iterator(one.path() / "output" / folder)) {
            EXPECT_EQ(read_file(four.path() / "output" / folder / e.path().filename()),
                      read_file(e.path()))
                << e.path();
        }
    }
}

// In a tree each run folder has its own ladders: the folder without one is not called
// against the ladder of the folder before it, in recursive mode as in tranche mode, whose
// genotype table is the same.
TEST(AlleleRun, EachFolderOfATreeHasItsOwnLadders) {
    TempDir dir;
    write_run_folder(dir.path() / "input" / "a", true);
    write_run_folder(dir.path() / "input" / "b", false);
    const std::vector<std::string> common = {"-idpath",  "input",   "-odpath",    "output",
                                             "-alleles", "Cofiler", "-genotypes", "calls.tsv"};
    std::string tables[2];
    for (int mode = 0; mode < 2; ++mode) {
        std::vector<std::string> args = {mode == 0 ? "-r" : "-trn"};
        args.insert(args.end(), common.begin(), common.end());
        EXPECT_EQ(run_capsift(args, dir.path()).status, 0);
        tables[mode] = read_file(dir.path() / "calls.tsv");
    }
    EXPECT_EQ(tables[1], tables[0]);
    size_t in_b = 0;
    for (const std::string& line : split(tables[0], '\n')) {
        if (line.starts_with("input/b/")) {
            EXPECT_EQ(split(line, '\t')[4], "no_ladder") << line;
            ++in_b;
        } else if (line.starts_with("input/a/B01_case.fsa\tB01_case.fsa\tAMEL\t")) {
            EXPECT_EQ(split(line, '\t')[4], "called") << line;
        }
    }
    EXPECT_EQ(in_b, 6u * 7u);
}

}  // namespace
}  // namespace batch_test
