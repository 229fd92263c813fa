// SPDX-License-Identifier: MIT
// The built-in kits against the kit facts they were written from (kits.tsv and controls.tsv
// in the folder named by CAPSIFT_STR_KITS): every kit's loci in their order, with their
// dyes, repeats and ladder alleles, and the control DNA 9947A's genotype at every locus.
#include "alleles/builtin_kits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "alleles/panel.h"

namespace {

namespace fs = std::filesystem;
using namespace capsift;

// The tab-separated rows of a facts file, its header left out.
std::vector<std::vector<std::string>> rows_of(const fs::path& file) {
    // A file that cannot be opened gives no rows, which the tests catch by asserting that there
    // are some. An empty last field is not returned by getline, so such a row comes out one field
    // short.
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) {
            fields.push_back(field);
        }
        rows.push_back(fields);
    }
    return rows;
}

// Each kit is parsed at its first request and kept until the program ends. The panels are held by
// pointer, so a reference handed out earlier stays valid when the vector grows. A kit that fails
// is kept too, and its failure is reported only that once.
const Panel& kit_panel(const std::string& kit) {
    static std::vector<std::pair<std::string, std::unique_ptr<Panel>>> panels;
    for (const auto& [name, panel] : panels) {
        if (name == kit) {
            return *panel;
        }
    }
    auto panel = std::make_unique<Panel>();
    PanelError error{};
    const BuiltinKit* builtin = find_builtin_kit(kit);
    EXPECT_NE(builtin, nullptr) << kit;
    if (builtin != nullptr) {
        EXPECT_EQ(parse_panel(builtin->panel_text, *panel, error), 0) << error.reason;
    }
    panels.emplace_back(kit, std::move(panel));
    return *panels.back().second;
}

std::string ladder_text(const Locus& locus) {
    std::ostringstream text;
    for (int32_t j = 0; j < locus.allele_count; ++j) {
        // The text has to equal the facts letter by letter. Default stream output writes a whole
        // size without decimals, so an allele 9.3 at 187 bp becomes 9.3@187.
        text << (j > 0 ? " " : "") << locus.alleles[j].designation.text << '@'
             << locus.alleles[j].nominal_bp;
    }
    return text.str();
}

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave the helper and the test would go on.
#define SKIP_WITHOUT_KIT_FACTS()                                          \
    if (!fs::is_regular_file(fs::path(CAPSIFT_STR_KITS) / "kits.tsv")) {  \
        GTEST_SKIP() << "no kit facts at " << CAPSIFT_STR_KITS            \
                     << " (beside the CMake variable CAPSIFT_REAL_RUNS)"; \
    }

TEST(BuiltinKits, HoldTheKitsLociAsTheFactsGiveThem) {
    SKIP_WITHOUT_KIT_FACTS();
    std::vector<std::vector<std::string>> rows = rows_of(fs::path(CAPSIFT_STR_KITS) / "kits.tsv");
    ASSERT_FALSE(rows.empty());
    std::string kit;
    int32_t index = 0;
    std::map<std::string, int32_t> loci;  // of each kit in the facts
    for (const std::vector<std::string>& row : rows) {
        ASSERT_EQ(row.size(), 6u);
        // Counts the loci within a kit: rows of kits A, A, B give 0, 1, 0. The rows of one kit
        // must therefore stand together and in the panel's order.
        index = row[0] == kit ? index + 1 : 0;
        kit = row[0];
        const Panel& panel = kit_panel(kit);
        SCOPED_TRACE(kit + " " + row[3]);
        ASSERT_LT(index, panel.locus_count);
        const Locus& locus = panel.loci[index];
        EXPECT_EQ(locus.name, row[3]);
        EXPECT_EQ(std::to_string(locus.dye), row[1]);
        // The facts write a dash for a locus without a repeat length, which the panel holds as 0.
        EXPECT_EQ(locus.repeat_bp == 0 ? "-" : std::to_string(locus.repeat_bp), row[4]);
        EXPECT_EQ(ladder_text(locus), row[5]);
        ++loci[kit];
    }
    ASSERT_EQ(loci.size(), static_cast<size_t>(BUILTIN_KIT_COUNT));
    for (const BuiltinKit& builtin : BUILTIN_KITS) {
        const Panel& panel = kit_panel(std::string(builtin.name));
        EXPECT_EQ(std::string(panel.kit), builtin.name);
        // The loop above follows the facts, so it would not notice a locus that only the panel
        // has; comparing the counts does. A kit the facts lack gets a count of 0 from the map and
        // fails here.
        EXPECT_EQ(panel.locus_count, loci[std::string(builtin.name)]) << builtin.name;
    }
}

TEST(BuiltinKits, HoldTheControlGenotypeAtEveryLocus) {
    SKIP_WITHOUT_KIT_FACTS();
    std::vector<std::vector<std::string>> rows =
        rows_of(fs::path(CAPSIFT_STR_KITS) / "controls.tsv");
    ASSERT_FALSE(rows.empty());
    for (const std::vector<std::string>& row : rows) {
        ASSERT_GE(row.size(), 3u);
        const Panel& panel = kit_panel(row[0]);
        SCOPED_TRACE(row[0] + " " + row[1]);
        EXPECT_STREQ(panel.control_name, "9947A");
        int32_t at = find_locus(panel, row[1]);
        ASSERT_GE(at, 0);
        const Locus& locus = panel.loci[at];
        std::string genotype;
        for (int32_t i = 0; i < locus.control_count; ++i) {
            genotype += (i > 0 ? "," : "") + std::string(locus.control[i].text);
        }
        EXPECT_EQ(genotype, row[2]);
    }
    // Goes by the panels this time, so that a locus without a row in the controls file still has
    // to have a control genotype.
    for (const BuiltinKit& builtin : BUILTIN_KITS) {
        const Panel& panel = kit_panel(std::string(builtin.name));
        for (int32_t i = 0; i < panel.locus_count; ++i) {
            EXPECT_GT(panel.loci[i].control_count, 0) << builtin.name << " " << panel.loci[i].name;
        }
    }
}

}  // namespace
