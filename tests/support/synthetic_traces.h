// SPDX-License-Identifier: MIT
// Synthetic signal data for generated samples: a small deterministic random source, the raw and
// analysed trace of one dye with the instrument-style peak table that matches it, and the four
// capillary run-condition channels. The same seed gives the same values on every host.
#pragma once

#include <cstdint>
#include <vector>

#include "support/abif_builder.h"

namespace support {

// splitmix64: tiny, well mixed, and exactly reproducible everywhere.
struct Rng {
    uint64_t state = 0;
};

// The next 64 random bits.
uint64_t next_random(Rng& rng);
// A random integer in [low, high] (high >= low).
int random_between(Rng& rng, int low, int high);

// One dye of a sample: traces of scan_count values and the peaks found in the analysed trace.
struct DyeSignal {
    std::vector<int16_t> raw;
    std::vector<int16_t> analysed;
    std::vector<PeakRecord> peaks;  // ascending positions, heights read off the analysed trace
    std::vector<OffScaleRegion> off_scale;  // around the tallest peaks
};

// Peaks per dye for a trace of scan_count scans: enough to look like a run, spaced >= 40 scans.
int peak_count_for(int scan_count);
// Scans from which the last dye carries the 16 fragments of the GeneScan 500 size
// standard along a mobility curve (below, it has evenly spread peaks like the others).
inline constexpr int kStandardMinScans = 1000;
inline constexpr int kStandardFragments = 16;
// The signal of dye `dye` (0-based); the last dye of a sample is the size standard, and
// every peak's size comes from the standard's mobility curve.
DyeSignal synthesize_dye(int dye, int dye_count, int scan_count, Rng& rng);
// A fragment placed by its size, for the samples of a kit of STR loci: its dye, base pairs
// and height; `off_scale` puts an off-scale region over its scans.
struct Fragment {
    int dye = 0;
    double bp = 0;
    int height = 0;
    bool off_scale = false;
};
// The signal of dye `dye` (0-based) that carries exactly those of `fragments` that are in
// it, at the scans that the size standard's mobility curve gives their sizes.
DyeSignal fragment_dye(int dye, const std::vector<Fragment>& fragments, int scan_count, Rng& rng);

// Points per capillary channel: one per 32 scans, 1 to 499.
int capillary_point_count(int scan_count);
// Capillary channel `channel` (0 volts, 1 milliamps, 2 watts, 3 degrees Celsius).
std::vector<int16_t> capillary_channel(int channel, int points, Rng& rng);

}  // namespace support
