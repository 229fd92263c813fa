// SPDX-License-Identifier: MIT
// The computed peak file: every line of a dye begins with the dye and its name, escaped
// as in the summary table (the writer escapes it once for the dye). Dye names of every
// kind of byte, a name whose every byte is escaped to the field's full width, a dye
// without a name, and enough lines that the block goes to the file several times.
#include "record/computed_peak_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "record/computed_peaks.h"
#include "record/text_output.h"
#include "writer_fixture.h"

namespace capsift {
namespace {

class ComputedPeakWriterTest : public WriterTest {
  protected:
    void SetUp() override {
        WriterTest::SetUp();
        ASSERT_EQ(make_ComputedPeaks(f.computed_peaks), 0);
    }

    void name_dye(int32_t d, const std::string& name) {
        ASSERT_LE(name.size(), static_cast<size_t>(DYE_TEXT_SIZE));
        std::memset(f.dye_dyen.data[d], 0, DYE_TEXT_SIZE);
        std::memcpy(f.dye_dyen.data[d], name.data(), name.size());
    }

    // Peaks 0..count-1 of dye `d`, peak k at position 10k, sized at 1.5k bp but the
    // first, which has no size.
    void add_peaks(int32_t d, int32_t count) {
        ComputedPeaks& c = f.computed_peaks;
        for (int32_t k = 0; k < count; ++k) {
            c.rows[d][k] = {10 * k,     100 + k,  10 * k - 2,
                            10 * k + 3, 1000 + k, k == 0 ? NO_SIZE : 1.5 * k,
                            NO_SIZE,    false};
        }
        c.counts[d] = count;
    }

    // The lines that the test expects of dye `d` as add_peaks filled it.
    static std::string lines_of_dye(int32_t d, const std::string& escaped_name, int32_t count) {
        std::string text;
        for (int32_t k = 0; k < count; ++k) {
            char size[32] = "";
            if (k > 0) {
                std::snprintf(size, sizeof size, "%.3f", 1.5 * k);
            }
            text += std::to_string(d) + "\t" + escaped_name + "\t" + std::to_string(10 * k) + "\t" +
                    std::to_string(100 + k) + "\t" + std::to_string(10 * k - 2) + "\t" +
                    std::to_string(10 * k + 3) + "\t" + std::to_string(1000 + k) + "\t" + size +
                    "\t\n";
        }
        return text;
    }
};

TEST_F(ComputedPeakWriterTest, EveryLineOfADyeCarriesItsEscapedName) {
    const std::string full_width(DYE_TEXT_SIZE, '\x01');  // no terminator: the field's width
    std::string full_width_escaped;
    for (size_t k = 0; k < full_width.size(); ++k) {
        full_width_escaped += "\\x01";
    }
    struct Dye {
        std::string name;
        std::string escaped;
        int32_t peaks;
    };
    const Dye dyes[] = {
        {"6-FAM", "6-FAM", 3},
        {"a\tb\nc\\d\"e\x1f", "a\\tb\\nc\\\\d\\x22e\\x1F", 2},
        {"\xc3\xa9t\xff\xc3", "\xc3\xa9t\\xFF\\xC3", 1200},  // valid UTF-8, then two bad bytes
        {full_width, full_width_escaped, 2000},
    };
    std::string expected =
        "dye\tdye_name\tposition\theight\tbegin\tend\tarea\tsize\tstandard_size\n";
    for (int32_t d = 0; d < 4; ++d) {
        name_dye(d, dyes[d].name);
        add_peaks(d, dyes[d].peaks);
        expected += lines_of_dye(d, dyes[d].escaped, dyes[d].peaks);
    }
    // The fifth dye is beyond the names that the record holds: its name is empty.
    f.dye_dyen.rowsize = 4;
    add_peaks(4, 2);
    expected += lines_of_dye(4, "", 2);
    f.computed_peaks.dyes = 5;
    ASSERT_GT(expected.size(), 2 * TEXT_OUTPUT_BLOCK);
    EXPECT_EQ(written_by(write_output_file<COMPUTED_PEAK_FILE>), expected);
}

}  // namespace
}  // namespace capsift
