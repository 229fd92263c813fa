// SPDX-License-Identifier: MIT
// Synthetic computed peaks for the tests of calling: a small panel of three loci in two dyes,
// the computed peaks of a sized sample (three dyes unless told, the last the standard's) from a
// list of peaks, and the peaks of the panel's ladder at a shift from its approximate sizes. Sizes
// map to scans at 20 scans a base pair, the same in every dye, as one sizing curve gives them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "alleles/panel.h"
#include "record/computed_peaks.h"

namespace alleles_test {

constexpr double SHIFT = 7.3;  // the ladder and the samples from the panel's sizes

inline const char* const PANEL =
    "#kit\tSynthetic\n"
    "#control\tControl\n"
    "#genotype\tAMEL\tX\n"
    "#genotype\tTH01\t8,9.3\n"
    "#genotype\tD5\t11,12\n"
    "AMEL\t0\t-\tX@100 Y@106\n"
    "TH01\t0\t4\t6@150 7@154 8@158 9@162 9.3@165 10@166 11@170\n"
    "D5\t1\t4\t9@152 10@156 11@160 12@164 13@168 14@172\n";

struct Peak {
    int32_t dye;
    double size;
    int32_t height;
    bool off_scale = false;
};

struct PeaksDeleter {
    void operator()(capsift::ComputedPeaks* c) const {
        capsift::free_ComputedPeaks(*c);
        delete c;
    }
};
using PeaksPtr = std::unique_ptr<capsift::ComputedPeaks, PeaksDeleter>;

inline int32_t scan_of(double size) {
    return static_cast<int32_t>(std::lround(size * 20));
}

// The computed peaks of a sized sample of `dyes` dyes (the last the standard's) from a list
// of peaks, with a few standard fragments.
inline PeaksPtr sample_of(std::vector<Peak> peaks, int32_t dyes = 3) {
    const int32_t standard_dye = dyes - 1;
    PeaksPtr c(new capsift::ComputedPeaks{});
    EXPECT_EQ(capsift::make_ComputedPeaks(*c), 0);
    for (double size : {60.0, 90.0, 130.0, 200.0}) {
        peaks.push_back({standard_dye, size, 900});
    }
    std::sort(peaks.begin(), peaks.end(),
              [](const Peak& a, const Peak& b) { return a.size < b.size; });
    for (const Peak& p : peaks) {
        int32_t position = scan_of(p.size);
        c->rows[p.dye][c->counts[p.dye]++] =
            capsift::ComputedPeak{position,      p.height, position - 8,     position + 8,
                                  10 * p.height, p.size,   capsift::NO_SIZE, p.off_scale};
    }
    c->dyes = dyes;
    c->standard_dye = standard_dye;
    c->outcome = capsift::SizingOutcome::sized;
    return c;
}

inline std::unique_ptr<capsift::Panel> synthetic_panel() {
    auto panel = std::make_unique<capsift::Panel>();
    capsift::PanelError error{};
    EXPECT_EQ(capsift::parse_panel(PANEL, *panel, error), 0) << error.reason;
    return panel;
}

// The ladder of the panel at `shift`: each allele with its stutter and -A peak.
inline std::vector<Peak> ladder_peaks(const capsift::Panel& panel, double shift) {
    std::vector<Peak> peaks;
    for (int32_t i = 0; i < panel.locus_count; ++i) {
        const capsift::Locus& locus = panel.loci[i];
        for (int32_t j = 0; j < locus.allele_count; ++j) {
            double size = locus.alleles[j].nominal_bp + shift;
            int32_t height = 1200 + 150 * (j % 3);
            peaks.push_back({locus.dye, size, height});
            if (locus.repeat_bp > 0 && j == 0) {
                peaks.push_back({locus.dye, size - locus.repeat_bp, height / 12});
            }
            if (locus.alleles[j].designation.extra_bp == 0 && j + 1 < locus.allele_count &&
                locus.alleles[j + 1].nominal_bp - locus.alleles[j].nominal_bp > 2) {
                peaks.push_back({locus.dye, size + locus.repeat_bp - 1.05, height / 20});
            }
        }
    }
    return peaks;
}

}  // namespace alleles_test
