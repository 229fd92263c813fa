// SPDX-License-Identifier: MIT
// The three labelled-value files of a sample: the analysis statistics (seven lines
// per dye), the machine data (machine specification, the four run-tracking events,
// off-scale regions and scan rates, parted by lines of hyphens) and the dye data
// (twelve labelled blocks). Dates print month/day/year in the statistics and
// year/month/day in the run tracking, as the instrument's own reports do. Counts of
// 0 or less write nothing for their loop; counts beyond the record's capacity are
// held to it, and texts never run past their fields.
#include "record/labelled_writers.h"

#include <algorithm>
#include <string_view>

#include "record/decimal_digits.h"
#include "record/limits.h"
#include "record/text_output.h"

namespace capsift {

namespace {

void put_time(TextOutput& out, const AbiTime& t) {
    put_signed(out, t.hour);
    put_named(out, ":", t.minute);
    put_named(out, ":", t.second);
    put_named(out, ":", t.hsecond);
}

void put_stat(TextOutput& out, const StatData& s) {
    put_named(out, "hasAnalData:", s.hasAnalData);
    put_named(out, "\twasSizeCalled:", s.wasSizeCalled);
    put_named(out, "\tdate:", s.analDate.month);
    put_named(out, "/", s.analDate.day);
    put_named(out, "/", s.analDate.year);
    put_literal(out, "\ttime:");
    put_time(out, s.analTime);

    put_named(out, "\nfullRange:", s.fullRange);
    put_named(out, " analStartPt:", s.analStartPt);
    put_named(out, " analStopPt:", s.analStopPt);
    put_named(out, " baselined:", s.baselined);
    put_named(out, " multicomped:", s.multicomped);
    put_named(out, " normalized:", s.normalized);

    put_named(out, "\nsmmothValue:", s.smmothValue);
    put_named(out, " minPeakWith:", s.minPeakWith);
    put_named(out, " allSizes:", s.allSizes);
    put_named(out, " startSize:", s.startSize);
    put_named(out, " stopSize:", s.stopSize);

    put_literal(out, "\nparamName:");
    put_field_text(out, s.paramName, sizeof s.paramName);
    put_literal(out, " stdName:");
    put_field_text(out, s.stdName, sizeof s.stdName);
    put_named(out, " dyeStdNum:", s.dyeStdNum);

    put_literal(out, "\npkThresholds:\t");
    for (int16_t threshold : s.pkThresholds) {
        put_signed(out, threshold);
        put_char(out, ' ');
    }

    put_literal(out, "\nsizeMethod:\t");
    put_field_text(out, s.sizeMethod, sizeof s.sizeMethod);
    put_literal(out, "\tpkCorrMethod:\t");
    put_field_text(out, s.pkCorrMethod, sizeof s.pkCorrMethod);

    put_named(out, "\ncorrLimit:", s.corrLimit);
    put_named(out, "\tnumDyeStdPks:", s.numDyeStdPks);
    put_named(out, "\tnumDetStdPks:", s.numDetStdPks);
    put_named(out, "\tnumMatchedPks:", s.numMatchedPks);
    put_char(out, '\n');
}

void put_separator(TextOutput& out) {
    put_literal(out,
                "----------------------------------------"
                "-----------------------------------------\n");
}

void put_machine_speciality(TextOutput& out, const MatchSpec& m) {
    put_literal(out, "Machine Speciality:\n");
    put_named(out, "MACHSPEC_InSc:", m.InSc);
    put_named(out, "\tMACHSPEC_InVt:", m.InVt);
    put_named(out, "\tMACHSPEC_Tmpr:", m.Tmpr);
    put_literal(out, "\nMACHSPEC_MCHN:");
    put_field_text(out, m.MCHN, sizeof m.MCHN);
    put_literal(out, "\tMACHSPEC_DySN:");
    put_field_text(out, m.DySN, sizeof m.DySN);
    put_literal(out, "\tMACHSPEC_CMNT:");
    put_field_text(out, m.CMNT, sizeof m.CMNT);
    put_literal(out, "\tMACHSPEC_StdA:");
    put_field_text(out, m.StdA, sizeof m.StdA);
    put_literal(out, "\nMACHSPEC_MODL:");
    put_field_text(out, m.MODL, sizeof m.MODL);
    put_literal(out, "\tMACHSPEC_TUBE:");
    put_field_text(out, m.TUBE, sizeof m.TUBE);
    put_named(out, "\nMACHSPEC_LANE:", m.LANE);
    put_named(out, "\tMACHSPEC_LNTD:", m.LNTD);
    put_named(out, "\tMACHSPEC_NAVG:", m.NAVG);
    put_named(out, "\tMACHSPEC_OFFS:", m.OFFS);
    put_named(out, "\nMACHSPEC_TRKI:", m.TRKI);
    put_named(out, "\tMACHSPEC_NLNE:", m.NLNE);
    put_char(out, '\n');
}

void put_tracking(TextOutput& out, const Tracking& tracking) {
    static constexpr std::string_view slot_names[TRACKING_EVENTS] = {
        "Electrophoresis Started", "Electrophoresis Stopped", "Data Collection Started",
        "Data Collection Stopped"};
    put_literal(out, "Electrophoresis tracking:\n");
    for (int k = 0; k < TRACKING_EVENTS; ++k) {
        const TrackingEvent& e = tracking.events[k];
        put_field_text(out, e.event, sizeof e.event);
        put_char(out, '\n');
        put_text(out, slot_names[k].data(), slot_names[k].size());
        put_named(out, "\tdate:", e.date.year);
        put_named(out, "/", e.date.month);
        put_named(out, "/", e.date.day);
        put_literal(out, "\ttime:");
        put_time(out, e.time);
        put_char(out, '\n');
    }
}

void put_offscale(TextOutput& out, const ClosedMatrix<OffsScale>& offscale, int32_t ndye) {
    put_literal(out, "OffsScale:\n");
    const int32_t dyes = std::min(ndye, MAX_COLOR_NUMBER);
    const int32_t regions = std::min(offscale.colsize, OFFS_DATA_LENGTH);
    for (int32_t d = 0; d < dyes; ++d) {
        for (int32_t j = 0; j < regions; ++j) {
            put_named(out, "Start:", offscale.data[d][j].start);
            put_named(out, "\tStop:", offscale.data[d][j].stop);
            put_char(out, '\n');
        }
    }
}

void put_scanrates(TextOutput& out, const ClosedVector<ScanRate>& rates) {
    put_literal(out, "ScanRate:\n");
    const int32_t entries = std::min(rates.size, MAX_SCAN_RATE_DATA_LENGTH);
    for (int32_t j = 0; j < entries; ++j) {
        put_literal(out, "time:");
        put_time(out, rates.data[j].scantime);
        put_named(out, "\tscanperiod:", rates.data[j].scanperiod);
        put_named(out, "\tscanline:", rates.data[j].scanline);
        put_char(out, '\n');
    }
}

// A label line, then one line of tab-ended values, one per dye.
template <class T, std::size_t N>
void put_value_block(TextOutput& out, const char (&label)[N], const ClosedVector<T>& values,
                     int32_t ndye) {
    put_literal(out, label);
    for (int32_t d = 0; d < ndye; ++d) {
        put_signed(out, values.data[d]);
        put_char(out, '\t');
    }
    put_char(out, '\n');
}

// A label line, then one line of tab-ended texts, one per dye.
template <std::size_t N>
void put_text_block(TextOutput& out, const char (&label)[N], const ClosedMatrix<char>& texts,
                    int32_t ndye, std::size_t width) {
    put_literal(out, label);
    for (int32_t d = 0; d < ndye; ++d) {
        put_field_text(out, texts.data[d], width);
        put_char(out, '\t');
    }
    put_char(out, '\n');
}

// Room of a byte's digits with their blank: the digit copy stores four bytes.
constexpr std::size_t BYTE_FIELD_ROOM = 5;

// A line of `n` bytes, each ended by a blank, its room made once.
void put_byte_line(TextOutput& out, const uint8_t* bytes, int32_t n) {
    make_room(out, (static_cast<std::size_t>(n) + 1) * BYTE_FIELD_ROOM);
    char* at = out.block + out.used;
    for (int32_t j = 0; j < n; ++j) {
        at = put_up_to_four_digits(at, bytes[j]);
        *at++ = ' ';
    }
    *at++ = '\n';
    out.used = static_cast<std::size_t>(at - out.block);
}

// A label line, then for each dye a line of its first `colsize` bytes (at most
// `limit`), each ended by a blank.
template <std::size_t N>
void put_byte_block(TextOutput& out, const char (&label)[N], const ClosedMatrix<uint8_t>& bytes,
                    int32_t ndye, int32_t limit) {
    put_literal(out, label);
    const int32_t nbyte = std::max(std::min(bytes.colsize, limit), 0);
    for (int32_t d = 0; d < ndye; ++d) {
        put_byte_line(out, bytes.data[d], nbyte);
    }
}

// The two CCDF values of each dye are 16-bit signed; they print as the unsigned
// reading of their 32-bit sign extension, so -1 prints as 4294967295.
void put_ccdf_block(TextOutput& out, const ClosedMatrix<int16_t>& ccdf, int32_t ndye) {
    put_literal(out, "CCDF:\n");
    for (int32_t d = 0; d < ndye; ++d) {
        put_unsigned(out, static_cast<uint32_t>(static_cast<int32_t>(ccdf.data[d][0])));
        put_char(out, '\t');
        put_unsigned(out, static_cast<uint32_t>(static_cast<int32_t>(ccdf.data[d][1])));
        put_char(out, '\n');
    }
}

}  // namespace

int write_out_ABI_stat(const char* path, const ClosedVector<StatData>& stat) {
    TextOutput out;
    if (open_text_output(out, path) != 0) {
        return 1;
    }
    const int32_t dyes = std::min(stat.size, MAX_COLOR_NUMBER);
    for (int32_t i = 0; i < dyes; ++i) {
        put_stat(out, stat.data[i]);
    }
    return close_text_output(out);
}

int write_out_ABI_MachSpec_Tracking_OffScale_ScanRate(const char* path, const Fsa& fsa) {
    TextOutput out;
    if (open_text_output(out, path) != 0) {
        return 1;
    }
    put_machine_speciality(out, fsa.machspec);
    put_separator(out);
    put_tracking(out, fsa.tracking);
    put_separator(out);
    put_offscale(out, fsa.offscale, fsa.colorn);
    put_separator(out);
    put_scanrates(out, fsa.scanrate);
    put_separator(out);
    return close_text_output(out);
}

int write_out_ABI_Dye_data(const char* path, const Fsa& fsa) {
    TextOutput out;
    if (open_text_output(out, path) != 0) {
        return 1;
    }
    const int32_t n = std::min(fsa.colorn, MAX_COLOR_NUMBER);
    put_value_block(out, "AOFF:\n", fsa.dye_aoff, n);
    put_ccdf_block(out, fsa.dye_ccdf, n);
    put_value_block(out, "PK_#:\n", fsa.dye_pk, n);
    put_value_block(out, "SDOK:\n", fsa.dye_sdok, n);
    put_value_block(out, "SDNM:\n", fsa.dye_sdnm, n);
    put_text_block(out, "SDSM:\n", fsa.dye_sdsm, n, SDSM_TEXT_SIZE);
    put_text_block(out, "DYEN:\n", fsa.dye_dyen, n, DYE_TEXT_SIZE);
    put_text_block(out, "DYES:\n", fsa.dye_dyes, n, DYE_TEXT_SIZE);
    put_text_block(out, "DYEZ:\n", fsa.dye_dyez, n, DYE_TEXT_SIZE);
    put_text_block(out, "SMPL:\n", fsa.dye_smpl, n, DYE_TEXT_SIZE);
    put_byte_block(out, "SDIC:\n", fsa.dye_sdic, n, SDIC_DATA_LENGTH);
    put_byte_block(out, "SDCS:\n", fsa.dye_sdcs, n, SDCS_DATA_LENGTH);
    return close_text_output(out);
}

}  // namespace capsift
