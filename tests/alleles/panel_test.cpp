// SPDX-License-Identifier: MIT
// The panel parser: a table of texts that are read, with what they set, and of texts that
// are refused, with the line named and the reason; and every built-in kit read by it.
#include "alleles/panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "alleles/builtin_kits.h"

namespace {

using namespace capsift;

// The result and the error come back through the references, so a test of a refusal can drop the
// returned panel and still see both.
std::unique_ptr<Panel> parsed(const std::string& text, PanelError& error, int& result) {
    auto panel = std::make_unique<Panel>();
    result = parse_panel(text, *panel, error);
    return panel;
}

TEST(Panel, ReadsLociSettingsAndGenotypes) {
    // The text mixes what a hand-edited file may hold: a byte-order mark, one line ending in \r\n,
    // an empty line, and settings before and after the loci. The genotypes come before the loci
    // they name, so they can only be matched to them later.
    const std::string text =
        "\xEF\xBB\xBF# a lab's panel, with the byte-order mark of an editor\n"
        "#kit\tMini\r\n"
        "#control\t9947A\n"
        "#genotype\tTH01\t8,9.3\n"
        "#genotype\tAMEL\tX\n"
        "#bin_window\t0.4\n"
        "\n"
        "AMEL\t1\t-\tX@103 Y@109\n"
        "TH01\t1\t4\t5@168 6@172 9@184 9.3@187 10@188\t0.05\t80\n"
        "#threshold\t60\n"
        "Penta E\t0\t5\t5@379 6@384\t\t\n";
    PanelError error{};
    int result = 1;
    auto p = parsed(text, error, result);
    ASSERT_EQ(result, 0) << error.line << ": " << error.reason;
    EXPECT_STREQ(p->kit, "Mini");
    EXPECT_STREQ(p->control_name, "9947A");
    EXPECT_DOUBLE_EQ(p->bin_window, 0.4);
    ASSERT_EQ(p->locus_count, 3);
    const Locus& amel = p->loci[0];
    EXPECT_EQ(amel.repeat_bp, 0);
    EXPECT_STREQ(amel.alleles[1].designation.text, "Y");
    EXPECT_EQ(amel.control_count, 1);
    EXPECT_EQ(amel.threshold, 60);  // the kit's, set after the line
    const Locus& th01 = p->loci[1];
    EXPECT_EQ(th01.allele_count, 5);
    // A designation is split at its point: 9.3 is nine whole repeats and three bases more, which
    // is why it lies at 187, three above the 184 of allele 9.
    EXPECT_EQ(th01.alleles[3].designation.repeats, 9);
    EXPECT_EQ(th01.alleles[3].designation.extra_bp, 3);
    EXPECT_DOUBLE_EQ(th01.alleles[3].nominal_bp, 187);
    EXPECT_DOUBLE_EQ(th01.stutter_ratio, 0.05);
    // The locus line's own threshold stands, although the kit's 60 is set after it.
    EXPECT_EQ(th01.threshold, 80);
    ASSERT_EQ(th01.control_count, 2);
    EXPECT_STREQ(th01.control[1].text, "9.3");
    EXPECT_STREQ(p->loci[2].name, "Penta E");
    // Its last two fields are there but empty, which counts as not given. The name keeps its space
    // because only tabs separate fields.
    EXPECT_DOUBLE_EQ(p->loci[2].stutter_ratio, DEFAULT_STUTTER);
}

struct Refused {
    // A view carries its own length, which the text beginning with a zero byte needs; as a plain C
    // string it would be empty.
    std::string_view text;
    int32_t line;
    const char* reason;  // the start of the reason
};

const Refused REFUSED[] = {
    {"", 0, "no locus"},
    {"# only a comment\n", 0, "no locus"},
    {"A\t0\t4\n", 1, "a locus without ladder alleles"},
    {"A\t5\t4\t1@100\n", 1, "the dye is no number from 0 to 4"},
    {"A\tx\t4\t1@100\n", 1, "the dye is no number"},
    {"A\t0\t0\t1@100\n", 1, "the repeat is no number"},
    {"A\t0\t10\t1@100\n", 1, "the repeat is no number"},
    {"A\t0\t4\t1@100 2\n", 1, "a ladder allele is not designation@bp"},
    {"A\t0\t4\t1@100 2@99\n", 1, "the ladder alleles are not in size order"},
    {"A\t0\t4\t2@100 1@104\n", 1, "the ladder alleles are not in size order"},
    {"A\t0\t4\t9.4@100\n", 1, "not a designation of this locus: 9.4@100"},
    {"A\t0\t4\tX@100\n", 1, "not a designation of this locus"},
    {"A\t0\t-\t1@100\n", 1, "not a designation of this locus"},
    {"A\t0\t4\t1@-5\n", 1, "not a size in bp"},
    {"A\t0\t4\t1@abc\n", 1, "not a size in bp"},
    {"A\t0\t4\t1@100\t1.5\n", 1, "the stutter ratio"},
    {"A\t0\t4\t1@100\t0.1\t0\n", 1, "the threshold"},
    {"A\t0\t4\t1@100\t0.1\t50\textra\n", 1, "more fields than a locus line has"},
    {"\t0\t4\t1@100\n", 1, "the locus name is empty"},
    {"A\t0\t4\t1@100\nA\t1\t4\t1@100\n", 2, "a second line of the locus"},
    {"#kit\t\n", 1, "the kit's name is empty"},
    {"#colour\tred\nA\t0\t4\t1@100\n", 1, "an unknown setting: #colour"},
    {"#bin_window\t5\n", 1, "the bin window"},
    {"#threshold\t-3\n", 1, "the threshold"},
    {"A\t0\t4\t1@100\n#genotype\tB\t1\n", 2, "a genotype of a locus the panel lacks"},
    {"A\t0\t4\t1@100\n#genotype\tA\t2,1\n", 2, "the genotype's alleles are not in size order"},
    {"A\t0\t4\t1@100\n#genotype\tA\t1,2,3\n", 2, "a genotype is one or two"},
    {"A\t0\t4\t1@100\n#genotype\tA\n", 2, "a genotype is #genotype"},
    {"A\t0\t4\t1@100\n#genotype\tA\t1\n#genotype\tA\t2\n", 3, "a second genotype"},
    {"A\t0\t4\t1@100\x01\n", 1, "not a size in bp: 1@100?"},
    {std::string_view("\0A\t0\t4\t1@100\n", 12), 1, "the locus name is empty, longer"},
    {"#kit\tK\x1b[2J\n", 1, "the kit's name is empty, too long or holds a control byte"},
};

TEST(Panel, RefusesABadLineNamingIt) {
    for (const Refused& c : REFUSED) {
        SCOPED_TRACE(std::string(c.text));
        PanelError error{};
        int result = 0;
        parsed(std::string(c.text), error, result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(error.line, c.line);
        // A search from the end limited to position 0 finds the text only as a prefix, so reasons
        // may go on with details.
        EXPECT_EQ(std::string(error.reason).rfind(c.reason, 0), 0u) << error.reason;
    }
}

TEST(Panel, BuiltinKitsAreReadInAnyCase) {
    for (const BuiltinKit& kit : BUILTIN_KITS) {
        SCOPED_TRACE(std::string(kit.name));
        PanelError error{};
        int result = 1;
        auto p = parsed(std::string(kit.panel_text), error, result);
        ASSERT_EQ(result, 0) << error.line << ": " << error.reason;
        EXPECT_EQ(std::string(p->kit), std::string(kit.name));
        std::string upper(kit.name);
        for (char& c : upper) {
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        // The address is compared: the lookup must return the entry of the table itself, whatever
        // the case of the name.
        EXPECT_EQ(find_builtin_kit(upper), &kit);
    }
    EXPECT_EQ(find_builtin_kit("Profiler"), nullptr);
}

}  // namespace
