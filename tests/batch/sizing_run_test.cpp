// SPDX-License-Identifier: MIT
// Runs of the capsift binary that size fragments ("-size"). In every run mode a run
// with "-size" differs from the same run without it by its own additions alone: one
// _CPeakData file per sample, the four summary columns, the sizing's run-log lines; all
// else (every other output file, the rest of the run log, the trace file, standard
// output, the status) is byte for byte the same, so a run without "-size" is as it was.
// Then the _CPeakData file itself, a sample that cannot be sized, a file of sizes, a
// bad one, and a _CPeakData file that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch_fixtures.h"
#include "support/sample_generator.h"

namespace batch_test {
namespace {

using capsift_test::read_file;
using capsift_test::TempDir;

// Every file below `root`, by its path from there, with its content.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    if (!fs::is_directory(root)) {
        return files;
    }
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) {
            files[fs::relative(e.path(), root).generic_string()] = read_file(e.path());
        }
    }
    return files;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The run log without its time stamps and without the lines of the sizing.
std::string log_without_sizing(const std::string& log) {
    std::string kept;
    for (const std::string& line : lines_of(without_time_stamps(log))) {
        bool sizing = line.find("size standard") != std::string::npos ||
                      line.find("no trace to size") != std::string::npos ||
                      line.find("More peaks than") != std::string::npos;
        if (!sizing) {
            kept += line + "\n";
        }
    }
    return kept;
}

constexpr size_t FILES_WRITTEN = 13;  // the field of the summary table
// The fields that "-size" adds: size_standard to sizing_fit_bp, found_peaks and
// standard_from.
constexpr size_t SIZING_FIELDS[] = {24, 23, 20, 19, 18, 17};

// The summary table without the fields that "-size" adds to each line, and with the
// _CPeakData file of each sample left out of its files written.
std::string summary_without_sizing(const std::string& table) {
    std::string kept;
    for (const std::string& line : lines_of(table)) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
            fields.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        fields.push_back(line.substr(start));
        for (size_t field : SIZING_FIELDS) {
            fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(field));
        }
        std::string& written = fields[FILES_WRITTEN];
        if (std::isdigit(static_cast<unsigned char>(line[0])) && written != "0") {
            written = std::to_string(std::stoi(written) - 1);
        }
        for (size_t k = 0; k < fields.size(); ++k) {
            kept += (k > 0 ? "\t" : "") + fields[k];
        }
        kept += "\n";
    }
    return kept;
}

void write_folder(const fs::path& folder, int samples, uint64_t seed) {
    std::vector<support::WrittenFile> written;
    support::RunFolderOptions options;
    options.sample_count = samples;
    options.seed = seed;
    ASSERT_EQ(support::generate_run_folder(folder, options, written), 0);
}

// A tree of two run folders, one of them below the other.
void write_tree(const fs::path& root) {
    write_folder(root, 3, 1);
    write_folder(root / "run2", 2, 2);
}

struct Mode {
    const char* name;
    std::vector<std::string> args;
    bool tree;
};

const Mode MODES[] = {
    {"single", {"-idpath", "input", "-iABI", "one.fsa", "-odpath", "output"}, false},
    {"batch", {"-batch", "-idpath", "input", "-odpath", "output"}, false},
    {"recursive", {"-r", "-idpath", "input", "-odpath", "output"}, true},
    {"tranche", {"-trn", "-trnn", "2", "-idpath", "input", "-odpath", "output"}, true},
};

struct ModeRun {
    TempDir dir;
    capsift_test::ProgramResult result;
};

void run_mode(ModeRun& run, const Mode& mode, bool size) {
    if (mode.tree) {
        write_tree(run.dir.path() / "input");
    } else {
        write_folder(run.dir.path() / "input", 4, 3);
        std::vector<uint8_t> one = support::generate_sample({});
        ASSERT_EQ(support::write_file(run.dir.path() / "input" / "one.fsa", one), 0);
        // Single-file mode writes into an output folder that exists.
        fs::create_directories(run.dir.path() / "output");
    }
    std::vector<std::string> args = mode.args;
    args.insert(args.end(), {"-summary", "summary.tsv"});
    if (size) {
        args.insert(args.end(), {"-size", "auto"});
    }
    run.result = run_capsift(args, run.dir.path());
}

TEST(SizingRun, AddsOnlyItsOwnOutputInEveryMode) {
    for (const Mode& mode : MODES) {
        SCOPED_TRACE(mode.name);
        ModeRun plain;
        ModeRun sized;
        run_mode(plain, mode, false);
        run_mode(sized, mode, true);
        EXPECT_EQ(sized.result.status, plain.result.status);
        EXPECT_EQ(without_time_stamps(sized.result.out), without_time_stamps(plain.result.out));
        EXPECT_EQ(sized.result.err, plain.result.err);
        EXPECT_EQ(read_file(sized.dir.path() / "trace.txt"),
                  read_file(plain.dir.path() / "trace.txt"));
        EXPECT_EQ(log_without_sizing(read_file(sized.dir.path() / "log.txt")),
                  without_time_stamps(read_file(plain.dir.path() / "log.txt")));
        EXPECT_EQ(summary_without_sizing(read_file(sized.dir.path() / "summary.tsv")),
                  read_file(plain.dir.path() / "summary.tsv"));
        std::map<std::string, std::string> with = tree(sized.dir.path() / "output");
        std::map<std::string, std::string> without = tree(plain.dir.path() / "output");
        ASSERT_FALSE(without.empty());
        size_t computed = 0;
        for (const auto& [path, content] : with) {
            if (path.find("_CPeakData.dat") != std::string::npos) {
                ++computed;
                EXPECT_EQ(without.count(path), 0u) << path;
            } else {
                EXPECT_EQ(content, without[path]) << path;
            }
        }
        EXPECT_EQ(with.size() - computed, without.size());
        EXPECT_EQ(computed * 7, without.size());
    }
}

// With "-j 4", every worker sizes with its own work space, and every file of the run comes
// out as in the one-thread run.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) {
        out.push_back(field);
    }
    if (!line.empty() && line.back() == '\t') {
        out.emplace_back();
    }
    return out;
}

// A sample whose STAT record names `standard`.
support::Image sample_naming(const char* standard) {
    support::Image image = support::sample_image({});
    for (support::Entry& e : image.entries) {
        if (e.name == "STAT") {
            std::fill(e.data.begin() + 103, e.data.begin() + 168, 0);
            std::copy_n(standard, std::strlen(standard), e.data.begin() + 103);
        }
    }
    return image;
}

// A folder whose samples name GeneScan 500 with and without its 250 bp fragment is sized
// without it, every sample alike, by a parallel run as by one thread.
TEST(SizingRun, AParallelRunSizesAsOneThreadDoes) {
    TempDir one;
    TempDir four;
    for (const TempDir* dir : {&one, &four}) {
        write_folder(dir->path() / "input", 8, 9);
        ASSERT_EQ(support::write_file(dir->path() / "input" / "Z99_without_250.fsa",
                                      support::build(sample_naming("GS500LIZ-250"))),
                  0);
    }
    const std::vector<std::string> args = {"-batch", "-idpath", "input",    "-odpath",    "output",
                                           "-size",  "auto",    "-summary", "summary.tsv"};
    std::vector<std::string> parallel = args;
    parallel.insert(parallel.end(), {"-j", "4"});
    auto single = run_capsift(args, one.path());
    auto many = run_capsift(parallel, four.path());
    EXPECT_EQ(many.status, single.status);
    EXPECT_EQ(tree(four.path() / "output"), tree(one.path() / "output"));
    EXPECT_EQ(read_file(four.path() / "summary.tsv"), read_file(one.path() / "summary.tsv"));
    EXPECT_EQ(without_time_stamps(read_file(four.path() / "log.txt")),
              without_time_stamps(read_file(one.path() / "log.txt")));
    std::vector<std::string> table = lines_of(read_file(one.path() / "summary.tsv"));
    ASSERT_EQ(table.size(), 10u);
    for (size_t k = 1; k < table.size(); ++k) {
        std::string standard = fields(table[k])[17];
        EXPECT_TRUE(standard == "GS500LIZ-250" || standard == "GS500ROX-250") << table[k];
    }
}

// A sample whose STAT records name no standard names it in StdF, and the folder is sized
// by that name too.
TEST(SizingRun, AFolderIsSizedByTheStandardFileNameWhereTheRecordsNameNone) {
    TempDir dir;
    write_folder(dir.path() / "input", 8, 9);
    support::Image image = sample_naming("");
    image.entries.push_back(support::p_string("StdF", 1, "GS500LIZ-250"));
    ASSERT_EQ(
        support::write_file(dir.path() / "input" / "Z99_without_250.fsa", support::build(image)),
        0);
    auto r = run_capsift({"-batch", "-idpath", "input", "-odpath", "output", "-size", "auto",
                          "-summary", "summary.tsv"},
                         dir.path());
    std::vector<std::string> table = lines_of(read_file(dir.path() / "summary.tsv"));
    ASSERT_EQ(table.size(), 10u) << r.out;
    for (size_t k = 1; k < table.size(); ++k) {
        std::string standard = fields(table[k])[17];
        EXPECT_TRUE(standard == "GS500LIZ-250" || standard == "GS500ROX-250") << table[k];
    }
}

// Every sample of a generated folder is sized against its GeneScan 500 standard, whose
// sixteen fragments come out at their own sizes; the file follows "-ofext" and counts
// among the files written.
TEST(SizingRun, TheComputedPeaksOfEverySample) {
    TempDir temp;
    write_folder(temp.path() / "input", 4, 5);
    auto result = run_capsift({"-batch", "-idpath", "input", "-odpath", "output", "-ofext", ".txt",
                               "-size", "auto", "-summary", "summary.tsv"},
                              temp.path());
    ASSERT_EQ(result.status, 0);
    std::vector<std::string> summary = lines_of(read_file(temp.path() / "summary.tsv"));
    ASSERT_EQ(summary.size(), 5u);
    std::map<std::string, std::string> found_peaks;  // by the sample's _CPeakData file
    std::vector<std::string> header = fields(summary[0]);
    const std::vector<std::string> added(header.begin() + 17, header.end());
    EXPECT_EQ(added, (std::vector<std::string>{"size_standard", "standard_fragments", "sizing",
                                               "sizing_fit_bp", "sample_name", "well",
                                               "found_peaks", "standard_from"}));
    for (size_t k = 1; k < summary.size(); ++k) {
        std::vector<std::string> f = fields(summary[k]);
        ASSERT_EQ(f.size(), header.size());
        EXPECT_EQ(f[3], "extracted");
        EXPECT_EQ(f[13], "8");  // files_written
        EXPECT_TRUE(f[17] == "GS500LIZ" || f[17] == "GS500ROX") << f[17];
        EXPECT_EQ(f[18], "16/16");
        EXPECT_EQ(f[19], "sized");
        EXPECT_LT(std::stod(f[20]), 1.0);
        EXPECT_EQ(f[24], "file");
        std::string peaks_file = f[2];
        peaks_file.replace(peaks_file.find("_RawData"), 8, "_CPeakData");
        found_peaks[peaks_file] = f[23];
    }
    int files = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(temp.path() / "output")) {
        std::string name = e.path().filename().string();
        if (name.find("_CPeakData") == std::string::npos) {
            continue;
        }
        ++files;
        EXPECT_EQ(e.path().extension(), ".txt");
        std::vector<std::string> lines = lines_of(read_file(e.path()));
        ASSERT_GT(lines.size(), 16u);
        EXPECT_EQ(found_peaks[fs::relative(e.path(), temp.path()).string()],
                  std::to_string(lines.size() - 1));
        EXPECT_EQ(lines[0],
                  "dye\tdye_name\tposition\theight\tbegin\tend\tarea\tsize\tstandard_size");
        std::vector<double> standard;
        for (size_t k = 1; k < lines.size(); ++k) {
            std::vector<std::string> f = fields(lines[k]);
            ASSERT_EQ(f.size(), 9u) << lines[k];
            if (!f[8].empty()) {
                standard.push_back(std::stod(f[8]));
                EXPECT_EQ(f[7], f[8]) << "a matched fragment is sized at its own size";
                EXPECT_EQ(f[8].size() - f[8].find('.'), 4u) << "three decimals";
            }
        }
        EXPECT_EQ(standard, (std::vector<double>{35, 50, 75, 100, 139, 150, 160, 200, 250, 300, 340,
                                                 350, 400, 450, 490, 500}));
    }
    EXPECT_EQ(files, 4);
}

// A sample whose standard is none of the built-in ones, in a dye that holds none of them
// either, keeps its files and its peaks, the run log says why (the sample's name of its
// standard escaped as in the summary, so that its line feed forges no line), the summary
// gives the reason word, and "-strict" counts it and names it in its closing line.
TEST(SizingRun, AnUnsizedSampleIsToldAndCountsUnderStrict) {
    TempDir temp;
    write_folder(temp.path() / "input", 2, 6);
    support::Image image = support::sample_image({});
    for (support::Entry& e : image.entries) {
        if (e.name == "STAT") {
            std::fill(e.data.begin() + 103, e.data.begin() + 168, 0);
            std::copy_n("Ladder\nX\x1B", 9, e.data.begin() + 103);
            e.data[178] = 0;  // dyeStdNum: the first dye, of sample peaks
            e.data[179] = 1;
        }
    }
    ASSERT_EQ(support::write_file(temp.path() / "input" / "Z99_odd.fsa", support::build(image)), 0);
    std::vector<std::string> args = {"-batch", "-idpath", "input",    "-odpath",    "output",
                                     "-size",  "auto",    "-summary", "summary.tsv"};
    EXPECT_EQ(run_capsift(args, temp.path()).status, 0);
    args.push_back("-strict");
    auto strict = run_capsift(args, temp.path());
    EXPECT_EQ(strict.status, 2);
    EXPECT_EQ(strict.err,
              "capsift: 3 samples: 3 extracted, 1 not sized; run log ./log.txt; summary "
              "summary.tsv\n");
    args.insert(args.end(), {"-j", "4"});
    EXPECT_EQ(run_capsift(args, temp.path()).err, strict.err) << "a parallel run counts alike";
    std::string log = read_file(temp.path() / "log.txt");
    EXPECT_NE(log.find("The size standard Ladder\\nX\\x1B of input/Z99_odd.fsa is unknown.\n"),
              std::string::npos)
        << log;
    std::string table = read_file(temp.path() / "summary.tsv");
    EXPECT_NE(table.find("\tLadder\\nX\\x1B\t\tunknown_standard\t\t\tA01\t224\t\n"),
              std::string::npos)
        << table;
    std::vector<std::string> peaks =
        lines_of(read_file(temp.path() / "output" / "Z99_odd_CPeakData.dat"));
    ASSERT_GT(peaks.size(), 1u);
    EXPECT_EQ(fields(peaks[1])[7], "") << "no size";
}

const std::string GS500_SIZES =
    "35\n50\n75\n100\n139\n150\n160\n200\n250\n300\n340\n350\n400\n"
    "450\n490\n500\n";
const std::string BUILT_IN =
    "GS500ROX, GS500ROX-250, GS500ROX-250-340, GS500LIZ, GS500LIZ-250, GS500LIZ-250-340, "
    "GS600LIZ, GS1200LIZ, GS400HD, GS120LIZ, ILS600, ILS500, CC5ILS500";

// What "-size" makes of its value: "auto" and "list" are words; a value that names an
// existing entry or holds a path separator is a file of sizes, anything else a name of
// a built-in standard. A run that can size goes on; a bad file or name ends it first.
struct SizeValue {
    const char* what;
    std::string value;
    std::string file;  // a file written there first; empty for none
    std::string text;  // its content
    int status;
    std::string out;       // standard output of a refused value
    std::string standard;  // the summary's size_standard of a run that goes on
};

std::vector<SizeValue> size_values() {
    std::string comment(70000, 'x');
    std::string many_comments;
    while (many_comments.size() <= 70000) {
        many_comments += "# a comment line of the kind that a long file holds\n";
    }
    return {
        {"a built-in name", "GS500LIZ", "", "", 0, "", "GS500LIZ"},
        {"a name in other case and blanks", "gs500 liz-250", "", "", 0, "", "GS500LIZ-250"},
        {"a file of sizes", "mine.txt", "mine.txt", "# GeneScan 500\n" + GS500_SIZES, 0, "",
         "mine.txt"},
        {"a path that holds a standard's name", "run1/GS600LIZ/sizes.txt",
         "run1/GS600LIZ/sizes.txt", GS500_SIZES, 0, "", "run1/GS600LIZ/sizes.txt"},
        {"an existing file named as a standard", "GS600LIZ", "GS600LIZ", GS500_SIZES, 0, "",
         "GS600LIZ"},
        {"a byte-order mark", "bom.txt", "bom.txt", "\xEF\xBB\xBF" + GS500_SIZES, 0, "", "bom.txt"},
        {"an unknown name", "LIZ500", "", "", 1,
         "The size standard LIZ500 is neither a built-in standard nor a file; the built-in "
         "standards are " +
             BUILT_IN + ".\n",
         ""},
        {"a missing file without a separator is a name", "cc5-sizes.txt", "", "", 1,
         "The size standard cc5-sizes.txt is neither a built-in standard nor a file; the "
         "built-in standards are " +
             BUILT_IN + ".\n",
         ""},
        {"a missing file", "std/GS600LIZ_80-400.txt", "", "", 1,
         "Cannot open std/GS600LIZ_80-400.txt input file.\n", ""},
        {"a range that leaves no fragment", "GS500LIZ(36-49)", "", "", 1,
         "The size standard GS500LIZ(36-49) holds 0 fragments; at least 4 are needed to size "
         "by.\n",
         ""},
        {"not a size", "bad.txt", "bad.txt", "35\n50\nabc\n100\n", 1,
         "Line 3 of the size file bad.txt is not a size in base pairs.\n", ""},
        {"not rising", "bad.txt", "bad.txt", "35\n50\n40\n100\n", 1,
         "Line 3 of the size file bad.txt is not above the size before it.\n", ""},
        {"too few", "bad.txt", "bad.txt", "35\n50\n", 1,
         "The size file bad.txt holds fewer than 4 or more than 128 sizes.\n", ""},
        {"a long line", "bad.txt", "bad.txt", "35\n#" + std::string(5000, 'x') + "\n50\n", 1,
         "Line 2 of the size file bad.txt is longer than 4096 bytes.\n", ""},
        {"a comment line over 64 KiB", "bad.txt", "bad.txt", "#" + comment + "\n" + GS500_SIZES, 1,
         "Line 1 of the size file bad.txt is longer than 4096 bytes.\n", ""},
        {"a file over 64 KiB", "bad.txt", "bad.txt", many_comments + GS500_SIZES, 1,
         "The size file bad.txt is larger than 65536 bytes.\n", ""},
    };
}

TEST(SizingRun, TheValueIsAWordAFileOfSizesOrTheNameOfABuiltInStandard) {
    for (const SizeValue& c : size_values()) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        write_folder(temp.path() / "input", 1, 7);
        if (!c.file.empty()) {
            fs::create_directories((temp.path() / c.file).parent_path());
            ASSERT_EQ(capsift_test::write_file(temp.path() / c.file, c.text), 0);
        }
        auto result = run_capsift({"-batch", "-idpath", "input", "-odpath", "output", "-size",
                                   c.value, "-summary", "summary.tsv"},
                                  temp.path());
        EXPECT_EQ(result.status, c.status);
        if (c.status != 0) {
            EXPECT_EQ(result.out, c.out);
            EXPECT_FALSE(fs::exists(temp.path() / "output")) << "no sample was touched";
            EXPECT_FALSE(fs::exists(temp.path() / "log.txt"));
            continue;
        }
        std::vector<std::string> summary = lines_of(read_file(temp.path() / "summary.tsv"));
        ASSERT_EQ(summary.size(), 2u);
        std::vector<std::string> f = fields(summary[1]);
        EXPECT_EQ(f[17], c.standard);
        EXPECT_EQ(f[19], "sized");
    }
}

// A file of sizes that does not fit the trace is refused, also where its uneven gaps
// fit every other fragment of a sample's standard (the example run's D01: 200, 250, 300,
// 350 and 450 bp, with the weaker 340 and 400 bp fragments left between them); the run
// log names the file escaped, since a file's name may hold a line feed or an escape
// sequence.
TEST(SizingRun, AFileOfSizesThatDoesNotFitIsRefusedAndNamedEscaped) {
    TempDir temp;
    std::vector<support::WrittenFile> written;
    ASSERT_EQ(support::generate_run_folder(temp.path() / "input", {}, written), 0);
    const std::string file = "odd\nname\x1B.txt";
    ASSERT_EQ(capsift_test::write_file(temp.path() / file, "1000\n1100\n1210\n1300\n1500\n"), 0);
    auto result = run_capsift({"-batch", "-idpath", "input", "-odpath", "output", "-size", file,
                               "-summary", "summary.tsv"},
                              temp.path());
    EXPECT_EQ(result.status, 0);
    std::string table = read_file(temp.path() / "summary.tsv");
    size_t d01 = table.find("input/D01_");
    ASSERT_NE(d01, std::string::npos) << table;
    std::string line = table.substr(d01, table.find('\n', d01) - d01);
    EXPECT_NE(line.find("\timplausible\t"), std::string::npos) << line;
    std::string log = read_file(temp.path() / "log.txt");
    EXPECT_NE(
        log.find("The size standard odd\\nname\\x1B.txt does not fit the trace of input/D01_"),
        std::string::npos)
        << log;
    EXPECT_EQ(log.find(file), std::string::npos) << "the name went in raw";
}

// The summary's sample lines of a run over the folder "input" below `dir` with "-size
// VALUE", into "output" there.
std::vector<std::string> sized_rows(const fs::path& dir, const std::string& value) {
    fs::remove_all(dir / "output");
    auto result = run_capsift({"-batch", "-idpath", "input", "-odpath", "output", "-size", value,
                               "-summary", "summary.tsv"},
                              dir);
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> rows = lines_of(read_file(dir / "summary.tsv"));
    if (!rows.empty()) {
        rows.erase(rows.begin());
    }
    return rows;
}

// Files of a few sizes in no relation to the standard are refused on every sample of the
// example run, though each list's gaps are those of some run of a sample's fragments
// (1000-1500 fitted 35-139 bp of B01; 100-400 fitted 350-490 bp of D01): the rest of the
// standard stands beside the run. The run log says what to do.
TEST(SizingRun, FilesOfArbitrarySizesAreRefusedOnEverySample) {
    const char* const lists[] = {"1000\n1100\n1210\n1300\n1500\n", "100\n200\n300\n400\n",
                                 "10\n20\n30\n40\n50\n60\n", "120\n160\n230\n290\n350\n",
                                 "5\n10\n15\n20\n25\n"};
    TempDir temp;
    std::vector<support::WrittenFile> written;
    ASSERT_EQ(support::generate_run_folder(temp.path() / "input", {}, written), 0);
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        ASSERT_EQ(capsift_test::write_file(temp.path() / "sizes.txt", list), 0);
        std::vector<std::string> rows = sized_rows(temp.path(), "sizes.txt");
        ASSERT_EQ(rows.size(), written.size());
        for (const std::string& row : rows) {
            EXPECT_NE(fields(row)[19], "sized") << row;
        }
        if (list == lists[0]) {
            EXPECT_NE(read_file(temp.path() / "log.txt")
                          .find("The size standard sizes.txt does not fit the trace of "
                                "input/B01_(+)CNTL_Run_3100_1465_027_2011-08-23_296_02.fsa: "
                                "strong peaks of the standard dye stand before its first or "
                                "after its last fragment, where it has none: name every "
                                "fragment that the trace shows, give a built-in standard with "
                                "a range, or leave a primer front out with -firstscan.\n"),
                      std::string::npos);
        }
    }
}

// GeneScan 500 without its 250 and 340 bp fragments given for the example run, whose
// traces show both: on B01 the 340 bp peak can be taken for 350 bp and a bump beside the
// 300 bp peak for it, the 350 bp peak beyond it standing where 340 bp would lie. That
// sample is refused; the others size as they do with the whole standard.
TEST(SizingRun, AMatchShiftedPastALeftOutFragmentIsRefused) {
    TempDir temp;
    std::vector<support::WrittenFile> written;
    ASSERT_EQ(support::generate_run_folder(temp.path() / "input", {}, written), 0);
    std::vector<std::string> rows = sized_rows(temp.path(), "GS500ROX-250-340");
    ASSERT_EQ(rows.size(), written.size());
    for (const std::string& row : rows) {
        bool b01 = row.find("input/B01_") != std::string::npos;
        EXPECT_EQ(fields(row)[19] == "sized", !b01) << row;
    }
}

// "-size list": the built-in standards, their fragments and names that files carry for
// them, on standard output; nothing else happens.
TEST(SizingRun, ListPrintsTheBuiltInStandards) {
    TempDir temp;
    auto result = run_capsift({"-batch", "-size", "list", "-summary", "summary.tsv"}, temp.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    std::vector<std::string> lines = lines_of(result.out);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "standard\tfragments (bp)\tnames in sample files");
    EXPECT_EQ(lines[5],
              "GS500LIZ-250\t35 50 75 100 139 150 160 200 300 340 350 400 450 490 500\t"
              "GSLIZ500-250POP6.szs, GS500(-250)LIZ, GS500LIZ-250");
    EXPECT_EQ(lines[10],
              "GS120LIZ\t15 20 25 35 50 62 80 110 120\tGS 120.szs, GS120 LIZ, "
              "GeneScan 120 LIZ");
    EXPECT_TRUE(fs::is_empty(temp.path())) << "no file touched";
}

// The computed peaks of every sample of a run: their fields, a line each.
std::vector<std::vector<std::string>> computed_peaks(const fs::path& output) {
    std::vector<std::vector<std::string>> peaks;
    for (const auto& [path, content] : tree(output)) {
        if (path.find("_CPeakData") != std::string::npos) {
            std::vector<std::string> lines = lines_of(content);
            for (size_t k = 1; k < lines.size(); ++k) {
                peaks.push_back(fields(lines[k]));
            }
        }
    }
    return peaks;
}

// "-minheight" and "-firstscan" hold in every dye: no peak below the height or before the
// position; a standard that begins after the first position is still sized.
TEST(SizingRun, TheUsersPeakHeightAndFirstScan) {
    auto run = [](const std::vector<std::string>& options, TempDir& temp) {
        write_folder(temp.path() / "input", 2, 8);
        std::vector<std::string> args = {"-batch", "-idpath",  "input",      "-odpath",
                                         "output", "-summary", "summary.tsv"};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_EQ(run_capsift(args, temp.path()).status, 0);
        return computed_peaks(temp.path() / "output");
    };
    TempDir plain_dir;
    auto plain = run({"-size", "auto"}, plain_dir);
    int32_t first_fragment = INT32_MAX;
    for (const std::vector<std::string>& p : plain) {
        if (!p[8].empty()) {
            first_fragment = std::min(first_fragment, std::stoi(p[2]));
        }
    }
    ASSERT_LT(first_fragment, INT32_MAX);
    const int32_t first = first_fragment - 20;
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-minheight", "32767"}, {"-firstscan", "30000"}}) {
        TempDir temp;
        std::vector<std::string> args = {"-size", "auto"};
        args.insert(args.end(), options.begin(), options.end());
        EXPECT_TRUE(run(args, temp).empty()) << options[0];
        EXPECT_NE(read_file(temp.path() / "summary.tsv").find("\t0/16\tnot_matched\t"),
                  std::string::npos)
            << options[0];
    }
    TempDir temp;
    auto limited =
        run({"-size", "auto", "-minheight", "200", "-firstscan", std::to_string(first)}, temp);
    ASSERT_FALSE(limited.empty());
    EXPECT_LT(limited.size(), plain.size());
    for (const std::vector<std::string>& p : limited) {
        EXPECT_GE(std::stoi(p[2]), first);
        EXPECT_GE(std::stoi(p[3]), 150) << "a peak's height is near its smoothed top";
    }
    for (const std::string& line : lines_of(read_file(temp.path() / "summary.tsv"))) {
        EXPECT_TRUE(line.find("\t16/16\tsized\t") != std::string::npos ||
                    line.find("size_standard") != std::string::npos)
            << line;
    }
}

TEST(SizingRun, AComputedPeakFileThatCannotBeWrittenMakesTheSampleIncomplete) {
    TempDir temp;
    ASSERT_EQ(support::write_file(temp.path() / "one.fsa", support::generate_sample({})), 0);
    fs::create_directories(temp.path() / "out" / "one_CPeakData.dat");
    auto result = run_capsift(
        {"-iABI", "one.fsa", "-odpath", "out", "-size", "GS500ROX", "-summary", "summary.tsv"},
        temp.path());
    EXPECT_EQ(result.status, 0);
    std::vector<std::string> summary = lines_of(read_file(temp.path() / "summary.tsv"));
    ASSERT_EQ(summary.size(), 2u);
    std::vector<std::string> f = fields(summary[1]);
    EXPECT_EQ(f[3], "incomplete");
    EXPECT_EQ(f[13], "7");
    EXPECT_EQ(f[17], "GS500ROX");
    EXPECT_NE(read_file(temp.path() / "log.txt")
                  .find("Cannot open out/one_CPeakData.dat output "
                        "file.\n"),
              std::string::npos);
}

}  // namespace
}  // namespace batch_test
