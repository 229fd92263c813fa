// SPDX-License-Identifier: MIT
// The capsift binary calling the real runs below CAPSIFT_REAL_RUNS, one run folder a kit,
// with each of the two kits in turn over the whole tree ("-r -alleles KIT -genotypes"): in
// its own kit's folder, the ladder's lines are all `ladder` with every allele assigned, the
// positive control is called exactly as the control DNA 9947A (CAPSIFT_STR_KITS/controls.tsv),
// the negative control has no `called` line, and the case samples, typed in both runs, agree
// between the two kits on every locus that both type. The figures are printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch_fixtures.h"
#include "summary_rows.h"

namespace batch_test {
namespace {

using capsift_test::read_file;
using capsift_test::TempDir;

struct KitRun {
    const char* kit;
    const char* folder;  // the run folder of the kit
};

const KitRun KIT_RUNS[] = {{"Cofiler", "cofiler-strbase"}, {"Identifiler", "identifiler-strbase"}};

struct Line {
    std::string alleles;
    std::string status;
    std::string flags;
};
// By folder, sample and locus.
using Table = std::map<std::string, std::map<std::string, std::map<std::string, Line>>>;

Table read_genotypes(const std::string& text) {
    Table table;
    std::vector<std::string> lines = split(text, '\n');
    for (size_t k = 1; k < lines.size(); ++k) {
        std::vector<std::string> f = split(lines[k], '\t');
        if (f.size() == 8) {
            const std::string folder = fs::path(f[0]).parent_path().filename().string();
            table[folder][f[1]][f[2]] = {f[3], f[4], f[5]};
        }
    }
    return table;
}

// The 9947A genotype of each locus of the kit.
std::map<std::string, std::string> control_genotype(const std::string& kit) {
    std::map<std::string, std::string> genotype;
    std::ifstream in(fs::path(CAPSIFT_STR_KITS) / "controls.tsv");
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f = split(line, '\t');
        if (f.size() >= 3 && f[0] == kit) {
            genotype[f[1]] = f[2];
        }
    }
    return genotype;
}

bool holds(const std::string& name, const char* word) {
    std::string lower;
    for (char c : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower.find(word) != std::string::npos;
}

TEST(RealRunsAlleles, EachKitCallsItsOwnRunAndTheKitsAgree) {
    if (!fs::is_directory(CAPSIFT_REAL_RUNS) ||
        !fs::is_regular_file(fs::path(CAPSIFT_STR_KITS) / "controls.tsv")) {
        GTEST_SKIP() << "no real runs at " << CAPSIFT_REAL_RUNS
                     << " (set the CMake variable CAPSIFT_REAL_RUNS)";
    }
    std::map<std::string, std::map<std::string, std::map<std::string, Line>>> own;  // by kit
    for (const KitRun& run : KIT_RUNS) {
        SCOPED_TRACE(run.kit);
        TempDir dir;
        auto result = run_capsift({"-r", "-idpath", CAPSIFT_REAL_RUNS, "-odpath", "output",
                                   "-alleles", run.kit, "-genotypes", "calls.tsv"},
                                  dir.path());
        EXPECT_EQ(result.status, 0);
        Table table = read_genotypes(read_file(dir.path() / "calls.tsv"));
        own[run.kit] = table[run.folder];
        const std::map<std::string, std::string> control = control_genotype(run.kit);
        int ladder_alleles = 0;
        int control_loci = 0;
        for (const auto& [sample, loci] : own[run.kit]) {
            EXPECT_EQ(loci.size(), control.size()) << sample;
            for (const auto& [locus, line] : loci) {
                SCOPED_TRACE(sample + " " + locus);
                if (holds(sample, "ladder")) {
                    EXPECT_EQ(line.status, "ladder");
                    EXPECT_EQ(line.flags, "");
                    ladder_alleles += static_cast<int>(split(line.alleles, ',').size());
                } else if (holds(sample, "positive")) {
                    EXPECT_EQ(line.alleles, control.at(locus));
                    EXPECT_EQ(line.flags.find("control_mismatch"), std::string::npos);
                    control_loci += line.alleles == control.at(locus) ? 1 : 0;
                } else if (holds(sample, "negative")) {
                    EXPECT_NE(line.status, "called");
                }
            }
        }
        std::printf("%s: %d ladder alleles assigned, positive control %d of %zu loci 9947A\n",
                    run.kit, ladder_alleles, control_loci, control.size());
    }
    int compared = 0;
    for (const auto& [sample, loci] : own["Cofiler"]) {
        if (!holds(sample, "victim") || own["Identifiler"].count(sample) == 0) {
            continue;
        }
        for (const auto& [locus, line] : loci) {
            const auto& other = own["Identifiler"][sample];
            if (other.count(locus) != 0) {
                EXPECT_EQ(line.alleles, other.at(locus).alleles) << sample << " " << locus;
                EXPECT_NE(line.alleles, "") << sample << " " << locus;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 3 * 7);  // three case samples in both runs, seven loci in both kits
    std::printf("case samples: %d loci typed by both kits\n", compared);
}

}  // namespace
}  // namespace batch_test
