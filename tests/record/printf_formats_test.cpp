// SPDX-License-Identifier: MIT
// The seven files against printf: a second, deliberately plain writer of each file
// prints the record with the printf format of every line, and the writers' bytes must
// equal its bytes. Each row of the table puts one edge value into every integer field
// (each field taking it at its own width) and one into every fragSize.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "writer_fixture.h"

namespace capsift {
namespace {

// Fills the fixture's record with known values, formats it a second time through vsnprintf and
// expects the writers to produce the same bytes. The fill functions draw their numbers from one
// FieldValues counter in a fixed order, and fill_numbers also sets the counts that bound the
// printers' loops. The printf_ functions read the finished record and build their strings piece by
// piece with appendf, so the record has to be filled before either side runs. The first test walks
// the table of edge values; the second fills the raw trace directly, with 3000 scans, and compares
// that file alone.
__attribute__((format(printf, 2, 3))) void appendf(std::string& text, const char* format, ...) {
    // One call's text has to fit here with its terminator, because vsnprintf returns the length
    // the text needs and that length is what gets appended. The longest number formatted, -FLT_MAX
    // through "%f", takes 47 characters.
    char line[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text.append(line, static_cast<std::size_t>(n));
}

// The counts of the filled record: every loop of every file runs more than once.
constexpr int32_t DYES = 5;
constexpr int32_t SCANS = 2;
constexpr int32_t POINTS = 2;
constexpr int32_t PEAKS = 2;
constexpr int32_t REGIONS = 2;
constexpr int32_t RATES = 2;
// The two byte fields differ in width, so a row printed with the other field's count comes out
// with a different length.
constexpr int32_t SDIC_BYTES = 3;
constexpr int32_t SDCS_BYTES = 2;

// The integers of the filled record, one call per field: `base`, then `base + step`,
// `base + 2 * step` and so on. A step of 0 puts the one edge value into every field;
// a step of 1 gives every field and every dye a value of its own, so that a field
// printed under another's label shows.
struct FieldValues {
    int32_t base;
    int32_t step;
    int32_t next = 0;

    // With base 1 and step 1 the calls return 1, 2, 3 and so on. With step 0 the product stays 0,
    // so even INT32_MAX as base does not overflow.
    int32_t operator()() { return base + step * next++; }
    // The cast keeps the low 16 bits: INT32_MIN becomes 0 and INT32_MAX becomes -1. In u8 the low
    // 8 bits remain, so -1 becomes 255.
    int16_t i16() { return static_cast<int16_t>((*this)()); }
    uint8_t u8() { return static_cast<uint8_t>((*this)()); }
    // Initialisers in braces are evaluated from left to right, so the counter is drawn in a
    // defined order. The same calls written as function arguments would have no fixed order.
    AbiDate date() { return {i16(), u8(), u8()}; }
    AbiTime time() { return {u8(), u8(), u8(), u8()}; }
};

// A text of its own for every call when the values step, else `fixed`.
void set_text(char* field, std::size_t size, FieldValues& v, const char* fixed) {
    // The counter is not advanced on this path. The fixed text may hold a percent sign, as "p%d"
    // does; going through "%s" stores it unchanged.
    if (v.step == 0) {
        std::snprintf(field, size, "%s", fixed);
    } else {
        // The remainder keeps the text to at most four characters, "t0" to "t999".
        std::snprintf(field, size, "t%u", static_cast<unsigned>(v()) % 1000u);
    }
}

// The braces follow the member order of StatData, so a member added or moved there shifts the
// values here. paramName and sizeMethod get placeholders that set_text overwrites afterwards,
// while stdName and pkCorrMethod keep their literal text.
void fill_stat(StatData& st, FieldValues& v) {
    st = {v.i16(), v.i16(), v.date(), v.time(), v.i16(), v(),     v(),    v.i16(), v.i16(),
          v.i16(), v.i16(), v.i16(),  v.i16(),  v.i16(), v.i16(), "p%d",  "n",     v.i16(),
          {},      "m",     "c",      v(),      v.i16(), v.i16(), v.i16()};
    // The braces above left the thresholds at zero; they take their values here, after the counter
    // has passed the other numbers.
    for (int16_t& threshold : st.pkThresholds) {
        threshold = v.i16();
    }
    set_text(st.paramName, sizeof st.paramName, v, "p%d");
    set_text(st.sizeMethod, sizeof st.sizeMethod, v, "m");
}

void fill_machine(Fsa& f, FieldValues& v) {
    MatchSpec& m = f.machspec;
    m = {v(),   v(),     v(),     "3100-0042", "G5",    "Run",   "LIZ",  "3100",
         "A01", v.i16(), v.i16(), v.i16(),     v.i16(), v.i16(), v.i16()};
    const char* events[4] = {"Start Run", "Stop Run", "Start Collection", "Stop Collection"};
    for (int k = 0; k < 4; ++k) {
        f.tracking.events[k] = {"", v.date(), v.time()};
        // A char array member cannot be initialised from a pointer, so the event starts out empty
        // and its name is copied in afterwards.
        std::strcpy(f.tracking.events[k].event, events[k]);
    }
    for (int32_t j = 0; j < RATES; ++j) {
        f.scanrate.data[j] = {v.time(), v(), v()};
    }
}

void fill_dye(Fsa& f, FieldValues& v, int32_t d) {
    f.dye_aoff.data[d] = v();
    f.dye_ccdf.data[d][0] = v.i16();
    f.dye_ccdf.data[d][1] = v.i16();
    f.dye_pk.data[d] = v.i16();
    f.dye_sdok.data[d] = v.i16();
    f.dye_sdnm.data[d] = v.i16();
    for (int32_t j = 0; j < SDIC_BYTES; ++j) {
        f.dye_sdic.data[d][j] = v.u8();
    }
    for (int32_t j = 0; j < SDCS_BYTES; ++j) {
        f.dye_sdcs.data[d][j] = v.u8();
    }
    // This name is the same for each dye even when the values step, unlike the four texts below,
    // which then draw from the counter.
    std::strcpy(f.dye_dyen.data[d], "6-FAM");
    set_text(f.dye_sdsm.data[d], SDSM_TEXT_SIZE, v, "");
    set_text(f.dye_dyes.data[d], DYE_TEXT_SIZE, v, "");
    set_text(f.dye_dyez.data[d], DYE_TEXT_SIZE, v, "");
    set_text(f.dye_smpl.data[d], DYE_TEXT_SIZE, v, "");
}

// The counter is taken by value, so each row of the table starts again from its base and the
// constant table stays untouched. The helpers below take this copy by reference and continue one
// sequence.
void fill_numbers(Fsa& f, FieldValues v, float frag) {
    f.colorn = DYES;
    for (int32_t d = 0; d < DYES; ++d) {
        for (int32_t i = 0; i < SCANS; ++i) {
            // Raw and analysed values are drawn in turn. In the stepping row dye 0 gets 1 and 3 as
            // raw and 2 and 4 as analysed, so a writer reading the other matrix would show.
            f.raw_data.data[d][i] = v.i16();
            f.analysed_data.data[d][i] = v.i16();
        }
        for (int32_t k = 0; k < PEAKS; ++k) {
            // In the stepping row the first peak of dye 0 draws 5 to 13 and prints as "0 0 5 6 7 8
            // 9 10 11 12 12.500000 13 L%s". The label's percent sign is data and must reach the
            // file as it is.
            f.abi_peaks.data[d][k] = {v(), v.i16(), v(),  v(),     v.i16(), v.i16(),
                                      v(), v(),     frag, v.i16(), "L%s"};
        }
        f.abi_peaks.sizes[d] = PEAKS;
        fill_stat(f.stat.data[d], v);
        for (int32_t j = 0; j < REGIONS; ++j) {
            f.offscale.data[d][j] = {v(), v()};
        }
        fill_dye(f, v, d);
    }
    for (int32_t c = 0; c < CAPILLARY_CHANNELS; ++c) {
        for (int32_t p = 0; p < POINTS; ++p) {
            f.capillary_data.data[c][p] = v.i16();
        }
    }
    fill_machine(f, v);
    // The record keeps a separate count for each structure. colorn bounds the off-scale and dye
    // loops, while the peaks and the stat blocks go by their own colorn and size.
    f.raw_data.rowsize = f.analysed_data.rowsize = DYES;
    f.raw_data.colsize = f.analysed_data.colsize = SCANS;
    f.capillary_data.rowsize = CAPILLARY_CHANNELS;
    f.capillary_data.colsize = POINTS;
    f.abi_peaks.colorn = DYES;
    f.stat.size = DYES;
    f.offscale.colsize = REGIONS;
    f.scanrate.size = RATES;
    f.dye_sdic.colsize = SDIC_BYTES;
    f.dye_sdcs.colsize = SDCS_BYTES;
}

std::string printf_trace(const ClosedMatrix<int16_t>& m) {
    std::string text;
    for (int32_t s = 0; s < m.colsize; ++s) {
        // Rows of the matrix are dyes, but a line of text is one scan across the dyes. Dye 0 is
        // printed with the scan number whatever rowsize says, so the loop below starts at 1. The
        // braces in long{} widen to the type "%ld" reads and would not compile for a narrowing
        // conversion.
        appendf(text, "%ld\t%ld", long{s}, long{m.data[0][s]});
        for (int32_t d = 1; d < m.rowsize; ++d) {
            appendf(text, "\t%ld", long{m.data[d][s]});
        }
        appendf(text, "\n");
    }
    return text;
}

std::string printf_capillary(const Fsa& f) {
    std::string text = "index\tvolts\tmAmps\twatts\tcelsius\n";
    for (int32_t p = 0; p < f.capillary_data.colsize; ++p) {
        appendf(text, "%ld", long{p});
        for (int32_t c = 0; c < f.capillary_data.rowsize; ++c) {
            appendf(text, "\t%d", f.capillary_data.data[c][p]);
        }
        appendf(text, "\n");
    }
    return text;
}

std::string printf_peaks(const Fsa& f) {
    std::string text =
        "dyeCnt index position height beginPos endPos beginHI endHI area volume fragSize "
        "isEdited label\n";
    for (int32_t d = 0; d < f.abi_peaks.colorn; ++d) {
        // The peak index starts again at 0 for each dye, and a dye whose size is 0 adds no line.
        for (int32_t k = 0; k < f.abi_peaks.sizes[d]; ++k) {
            const ABIPeakUnit& p = f.abi_peaks.data[d][k];
            appendf(text, "%ld %ld %ld %d %ld %ld %d %d %ld %ld %f %d %s\n", long{d}, long{k},
                    long{p.position}, p.height, long{p.beginPos}, long{p.endPos}, p.beginHI,
                    p.endHI, long{p.area}, long{p.volume}, static_cast<double>(p.fragSize),
                    p.isEdited, p.label);
        }
    }
    return text;
}

std::string printf_stat(const Fsa& f) {
    std::string text;
    for (int32_t i = 0; i < f.stat.size; ++i) {
        const StatData& s = f.stat.data[i];
        // The date runs month, day, year here, whereas the tracking lines in printf_machine run
        // year, month, day.
        appendf(text, "hasAnalData:%d\twasSizeCalled:%d\tdate:%d/%d/%d\ttime:%d:%d:%d:%d\n",
                s.hasAnalData, s.wasSizeCalled, s.analDate.month, s.analDate.day, s.analDate.year,
                s.analTime.hour, s.analTime.minute, s.analTime.second, s.analTime.hsecond);
        appendf(text,
                "fullRange:%d analStartPt:%ld analStopPt:%ld baselined:%d multicomped:%d "
                "normalized:%d\n",
                s.fullRange, long{s.analStartPt}, long{s.analStopPt}, s.baselined, s.multicomped,
                s.normalized);
        // Labels are compared byte for byte, so their spelling is part of the expected output.
        appendf(text, "smmothValue:%d minPeakWith:%d allSizes:%d startSize:%d stopSize:%d\n",
                s.smmothValue, s.minPeakWith, s.allSizes, s.startSize, s.stopSize);
        appendf(text, "paramName:%s stdName:%s dyeStdNum:%d\n", s.paramName, s.stdName,
                s.dyeStdNum);
        appendf(text, "pkThresholds:\t");
        // Each threshold is followed by a space, the last one too, so the line ends in a space
        // before its newline.
        for (int16_t threshold : s.pkThresholds) {
            appendf(text, "%d ", threshold);
        }
        appendf(text, "\n");
        appendf(text, "sizeMethod:\t%s", s.sizeMethod);
        appendf(text, "\tpkCorrMethod:\t%s", s.pkCorrMethod);
        appendf(text, "\n");
        appendf(text, "corrLimit:%ld\tnumDyeStdPks:%d\tnumDetStdPks:%d\tnumMatchedPks:%d\n",
                long{s.corrLimit}, s.numDyeStdPks, s.numDetStdPks, s.numMatchedPks);
    }
    return text;
}

const std::string SEPARATOR = std::string(81, '-') + "\n";

std::string printf_machine(const Fsa& f) {
    const MatchSpec& m = f.machspec;
    std::string text = "Machine Speciality:\n";
    appendf(text, "MACHSPEC_InSc:%ld\tMACHSPEC_InVt:%ld\tMACHSPEC_Tmpr:%ld\n", long{m.InSc},
            long{m.InVt}, long{m.Tmpr});
    appendf(text, "MACHSPEC_MCHN:%s\tMACHSPEC_DySN:%s\tMACHSPEC_CMNT:%s\tMACHSPEC_StdA:%s\n",
            m.MCHN, m.DySN, m.CMNT, m.StdA);
    appendf(text, "MACHSPEC_MODL:%s\tMACHSPEC_TUBE:%s\n", m.MODL, m.TUBE);
    appendf(text, "MACHSPEC_LANE:%d\tMACHSPEC_LNTD:%d\tMACHSPEC_NAVG:%d\tMACHSPEC_OFFS:%d\n",
            m.LANE, m.LNTD, m.NAVG, m.OFFS);
    appendf(text, "MACHSPEC_TRKI:%d\tMACHSPEC_NLNE:%d\n", m.TRKI, m.NLNE);
    text += SEPARATOR + "Electrophoresis tracking:\n";
    // The order matches the events set in fill_machine, since one index k picks both the event and
    // its format.
    const char* date_lines[4] = {"Electrophoresis Started\tdate:%d/%d/%d\ttime:%d:%d:%d:%d\n",
                                 "Electrophoresis Stopped\tdate:%d/%d/%d\ttime:%d:%d:%d:%d\n",
                                 "Data Collection Started\tdate:%d/%d/%d\ttime:%d:%d:%d:%d\n",
                                 "Data Collection Stopped\tdate:%d/%d/%d\ttime:%d:%d:%d:%d\n"};
    for (int k = 0; k < 4; ++k) {
        const TrackingEvent& e = f.tracking.events[k];
        text += std::string(e.event) + "\n";
        appendf(text, date_lines[k], e.date.year, e.date.month, e.date.day, e.time.hour,
                e.time.minute, e.time.second, e.time.hsecond);
    }
    text += SEPARATOR + "OffsScale:\n";
    // The lines carry no dye number: five dyes with two regions give ten lines, those of dye 0
    // first.
    for (int32_t d = 0; d < f.colorn; ++d) {
        for (int32_t j = 0; j < f.offscale.colsize; ++j) {
            appendf(text, "Start:%ld\tStop:%ld\n", long{f.offscale.data[d][j].start},
                    long{f.offscale.data[d][j].stop});
        }
    }
    text += SEPARATOR + "ScanRate:\n";
    for (int32_t j = 0; j < f.scanrate.size; ++j) {
        const ScanRate& r = f.scanrate.data[j];
        appendf(text, "time:%d:%d:%d:%d\tscanperiod:%ld\tscanline:%ld\n", r.scantime.hour,
                r.scantime.minute, r.scantime.second, r.scantime.hsecond, long{r.scanperiod},
                long{r.scanline});
    }
    return text + SEPARATOR;
}

// The format reaches appendf as a variable, so the caller has to pair it with T. A 16-bit value is
// widened to int on its way through the variable arguments, which is what "%d" reads.
template <class T>
void printf_values(std::string& text, const char* label, const T* values, int32_t ndye,
                   const char* format) {
    text += label;
    for (int32_t d = 0; d < ndye; ++d) {
        appendf(text, format, values[d]);
    }
    text += "\n";
}

void printf_bytes(std::string& text, const char* label, uint8_t* const* rows, int32_t ndye,
                  int32_t nbyte) {
    text += label;
    for (int32_t d = 0; d < ndye; ++d) {
        for (int32_t j = 0; j < nbyte; ++j) {
            appendf(text, "%d ", rows[d][j]);
        }
        text += "\n";
    }
}

std::string printf_dye(const Fsa& f) {
    const int32_t n = f.colorn;
    std::string text;
    // The offsets are copied into long because printf_values hands them on unchanged to "%ld". The
    // copy takes DYES entries whatever n is, so n must not exceed DYES.
    const long aoff[DYES] = {f.dye_aoff.data[0], f.dye_aoff.data[1], f.dye_aoff.data[2],
                             f.dye_aoff.data[3], f.dye_aoff.data[4]};
    printf_values(text, "AOFF:\n", aoff, n, "%ld\t");
    text += "CCDF:\n";
    for (int32_t d = 0; d < n; ++d) {
        // The value is sign-extended to 32 bits and then read as unsigned: -1 prints as 4294967295
        // and INT16_MIN as 4294934528.
        appendf(text, "%u\t%u\n", static_cast<unsigned>(int32_t{f.dye_ccdf.data[d][0]}),
                static_cast<unsigned>(int32_t{f.dye_ccdf.data[d][1]}));
    }
    printf_values(text, "PK_#:\n", f.dye_pk.data, n, "%d\t");
    printf_values(text, "SDOK:\n", f.dye_sdok.data, n, "%d\t");
    printf_values(text, "SDNM:\n", f.dye_sdnm.data, n, "%d\t");
    printf_values(text, "SDSM:\n", f.dye_sdsm.data, n, "%s\t");
    printf_values(text, "DYEN:\n", f.dye_dyen.data, n, "%s\t");
    printf_values(text, "DYES:\n", f.dye_dyes.data, n, "%s\t");
    printf_values(text, "DYEZ:\n", f.dye_dyez.data, n, "%s\t");
    printf_values(text, "SMPL:\n", f.dye_smpl.data, n, "%s\t");
    printf_bytes(text, "SDIC:\n", f.dye_sdic.data, n, f.dye_sdic.colsize);
    printf_bytes(text, "SDCS:\n", f.dye_sdcs.data, n, f.dye_sdcs.colsize);
    return text;
}

struct EdgeCase {
    const char* what;
    FieldValues integers;  // the integer fields, each at its own width
    float frag_size;       // every fragSize
};

const EdgeCase EDGE_CASES[] = {
    {"INT32_MIN", {std::numeric_limits<int32_t>::min(), 0}, 0.0f},
    {"-1, the CCDF value 4294967295", {-1, 0}, 100.0f},
    {"0", {0, 0}, 0.001f},
    {"INT16_MIN", {INT16_MIN, 0}, 1e30f},
    {"INT32_MAX",
     {std::numeric_limits<int32_t>::max(), 0},
     std::numeric_limits<float>::quiet_NaN()},
    {"INT16_MAX", {INT16_MAX, 0}, std::numeric_limits<float>::infinity()},
    {"255", {255, 0}, -std::numeric_limits<float>::infinity()},
    {"-NaN fragSize", {7, 0}, -std::numeric_limits<float>::quiet_NaN()},
    {"denormal fragSize", {1, 0}, std::numeric_limits<float>::denorm_min()},
    {"largest fragSize", {-2, 0}, -FLT_MAX},
    {"a value of its own in every field", {1, 1}, 12.5f},
};

using PrintfFormatsTest = WriterTest;

TEST_F(PrintfFormatsTest, WritersPrintWhatTheirPrintfFormatsPrint) {
    for (const EdgeCase& c : EDGE_CASES) {
        // The record is not cleared between rows. The counts are the same for each row, so the
        // same cells are overwritten before they are printed.
        fill_numbers(f, c.integers, c.frag_size);
        EXPECT_EQ(written_by(write_raw), printf_trace(f.raw_data)) << c.what;
        EXPECT_EQ(written_by(write_analysed), printf_trace(f.analysed_data)) << c.what;
        EXPECT_EQ(written_by(write_capillary), printf_capillary(f)) << c.what;
        EXPECT_EQ(written_by(write_peaks), printf_peaks(f)) << c.what;
        EXPECT_EQ(written_by(write_stat), printf_stat(f)) << c.what;
        EXPECT_EQ(written_by(write_machine), printf_machine(f)) << c.what;
        EXPECT_EQ(written_by(write_dye), printf_dye(f)) << c.what;
    }
    EXPECT_EQ(run_log(), "");
}

// Traces of every dye count, long enough to fill the writers' block several times,
// with values over the whole 16-bit range; in some cases one value is an end of that
// range, at the start, in the middle or at the very end.
struct LongTraceCase {
    int32_t dyes;
    int32_t edge_dye;  // -1: no value set apart
    int32_t edge_scan;
    int16_t edge_value;
};

// The edge cases put their value first in the file, in the middle, or in the last scan of the last
// dye, where it is the final number written.
const LongTraceCase LONG_TRACE_CASES[] = {
    {1, -1, 0, 0},           {2, -1, 0, 0},           {3, -1, 0, 0},
    {4, -1, 0, 0},           {5, -1, 0, 0},           {5, 0, 0, INT16_MAX},
    {4, 2, 1500, INT16_MIN}, {5, 4, 2999, INT16_MIN}, {1, 0, 2999, INT16_MAX},
};

TEST_F(PrintfFormatsTest, LongTracesPrintWhatPrintfPrints) {
    constexpr int32_t LONG_SCANS = 3000;
    for (const LongTraceCase& c : LONG_TRACE_CASES) {
        ClosedMatrix<int16_t>& m = f.raw_data;
        for (int32_t d = 0; d < DYES; ++d) {
            for (int32_t s = 0; s < LONG_SCANS; ++s) {
                // The sum peaks at 24167997, well inside int32_t, and is never negative, so the
                // remainder lies in 0 to 65535 and the shifted value fits 16 bits. Scan 1 of dye 0
                // gives 7919 - 32768 = -24849. As 7919 is odd, no value repeats within a dye's
                // 3000 scans.
                m.data[d][s] = static_cast<int16_t>((s * 7919 + d * 104729) % 65536 + INT16_MIN);
            }
        }
        if (c.edge_dye >= 0) {
            // This has to follow the fill, which rewrites all five rows and so also removes the
            // edge value of the case before.
            m.data[c.edge_dye][c.edge_scan] = c.edge_value;
        }
        m.rowsize = c.dyes;
        m.colsize = LONG_SCANS;
        EXPECT_EQ(written_by(write_raw), printf_trace(m))
            << c.dyes << " dyes, " << c.edge_value << " at " << c.edge_scan;
    }
}

}  // namespace
}  // namespace capsift
