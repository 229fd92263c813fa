// SPDX-License-Identifier: MIT
// Builds trace data that looks like a capillary run: Gaussian peaks on a drifting baseline with
// noise for the raw channel, the same peaks on a flat baseline for the analysed channel, and the
// peak table and off-scale regions that belong to them. Values are clamped to 16 bits, as the
// instrument stores them.
#include "support/synthetic_traces.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace support {
namespace {

constexpr int kSizeStandardLowBp = 35;
constexpr int kSizeStandardHighBp = 500;
// The fragments of the GeneScan 500 size standard, which the last dye carries.
constexpr int kSizeStandard[] = {35,  50,  75,  100, 139, 150, 160, 200,
                                 250, 300, 340, 350, 400, 450, 490, 500};

// The mobility of a fragment, rising with its size and steeper for the small ones, as
// in a capillary: 0 at the smallest fragment of the standard, 1 at the largest.
double mobility(double bp) {
    auto curve = [](double s) { return s + 150.0 * (1.0 - std::exp(-s / 70.0)); };
    return (curve(bp) - curve(kSizeStandardLowBp)) /
           (curve(kSizeStandardHighBp) - curve(kSizeStandardLowBp));
}

// The scan at which a fragment of `bp` base pairs passes, between 12% and 96% of the run.
double scan_of(double bp, int scan_count) {
    return scan_count * (0.12 + 0.84 * mobility(bp));
}

int16_t clamp16(int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

std::vector<int16_t> clamped(const std::vector<int32_t>& trace) {
    std::vector<int16_t> out;
    out.reserve(trace.size());
    for (int32_t value : trace) {
        out.push_back(clamp16(value));
    }
    return out;
}

struct PeakShape {
    int position = 0;
    int height = 0;
    double sigma = 0.0;
};

// The fragments of the size standard along the mobility curve, of similar heights, and
// as many low artefacts (dye blobs, bleed-through) between them as make the dye's peak
// count that of the other dyes.
std::vector<PeakShape> place_standard(int scan_count, Rng& rng) {
    std::vector<PeakShape> shapes;
    for (int bp : kSizeStandard) {
        PeakShape shape;
        shape.position = static_cast<int>(std::lround(scan_of(bp, scan_count)));
        shape.height = random_between(rng, 400, 1500);
        shape.sigma = random_between(rng, 25, 45) / 10.0;
        shapes.push_back(shape);
    }
    const int first = scan_count * 12 / 100;
    const int last = scan_count * 96 / 100;
    for (int k = kStandardFragments; k < peak_count_for(scan_count); ++k) {
        PeakShape artefact;
        artefact.position = random_between(rng, first, last);
        bool clear = std::all_of(shapes.begin(), shapes.end(), [&](const PeakShape& other) {
            return std::abs(other.position - artefact.position) >= 20;
        });
        if (!clear) {
            continue;
        }
        artefact.height = random_between(rng, 110, 200);
        artefact.sigma = random_between(rng, 25, 45) / 10.0;
        shapes.push_back(artefact);
    }
    std::sort(shapes.begin(), shapes.end(),
              [](const PeakShape& a, const PeakShape& b) { return a.position < b.position; });
    return shapes;
}

// Evenly spread peaks with some jitter between 12% and 96% of the run; the size
// standard's fragments in the last dye.
std::vector<PeakShape> place_peaks(bool size_standard, int scan_count, Rng& rng) {
    if (size_standard && scan_count >= kStandardMinScans) {
        return place_standard(scan_count, rng);
    }
    const int count = peak_count_for(scan_count);
    std::vector<PeakShape> shapes;
    if (count == 0) {
        return shapes;
    }
    const int first = scan_count * 12 / 100;
    const int spacing = (scan_count * 96 / 100 - first) / count;
    for (int k = 0; k < count; ++k) {
        PeakShape shape;
        shape.position =
            first + k * spacing + spacing / 2 + random_between(rng, -spacing / 5, spacing / 5);
        shape.height =
            size_standard ? random_between(rng, 400, 1500) : random_between(rng, 150, 6000);
        shape.sigma = random_between(rng, 25, 45) / 10.0;
        shapes.push_back(shape);
    }
    return shapes;
}

void add_peaks(std::vector<int32_t>& trace, const std::vector<PeakShape>& shapes, double gain) {
    const auto length = static_cast<int>(trace.size());
    for (const PeakShape& shape : shapes) {
        const int reach = static_cast<int>(std::ceil(5 * shape.sigma));
        const int from = std::max(0, shape.position - reach);
        const int to = std::min(length - 1, shape.position + reach);
        for (int x = from; x <= to; ++x) {
            const double offset = (x - shape.position) / shape.sigma;
            trace[x] += static_cast<int32_t>(
                std::lround(gain * shape.height * std::exp(-0.5 * offset * offset)));
        }
    }
}

std::vector<int16_t> raw_trace(const std::vector<PeakShape>& shapes, int scan_count, Rng& rng) {
    const int base = random_between(rng, 200, 900);
    const int drift = random_between(rng, -200, 200);
    std::vector<int32_t> trace(scan_count);
    for (int x = 0; x < scan_count; ++x) {
        const int64_t slope = static_cast<int64_t>(drift) * x / std::max(1, scan_count);
        trace[x] = static_cast<int32_t>(base + slope) + random_between(rng, -6, 6);
    }
    add_peaks(trace, shapes, 1.3);
    return clamped(trace);
}

std::vector<int16_t> analysed_trace(const std::vector<PeakShape>& shapes, int scan_count,
                                    Rng& rng) {
    std::vector<int32_t> trace(scan_count);
    for (int32_t& value : trace) {
        value = random_between(rng, -3, 3);
    }
    add_peaks(trace, shapes, 1.0);
    return clamped(trace);
}

// The size of a fragment at `position`, by the mobility curve (beyond the standard's
// ends too), in hundredths of a base pair.
float fragment_size(int position, int scan_count) {
    double low = 0;
    double high = 2 * kSizeStandardHighBp;
    for (int step = 0; step < 60; ++step) {
        double mid = (low + high) / 2;
        (scan_of(mid, scan_count) < position ? low : high) = mid;
    }
    return static_cast<float>(std::round(low * 100.0) / 100.0);
}

PeakRecord peak_record(const PeakShape& shape, int index, int dye,
                       const std::vector<int16_t>& analysed) {
    const int last = static_cast<int>(analysed.size()) - 1;
    const int half_width = static_cast<int>(std::lround(3 * shape.sigma));
    PeakRecord peak;
    peak.position = shape.position;
    peak.height = analysed[shape.position];
    peak.beginPos = std::max(0, shape.position - half_width);
    peak.endPos = std::min(last, shape.position + half_width);
    peak.beginHI = analysed[peak.beginPos];
    peak.endHI = analysed[peak.endPos];
    peak.area = static_cast<int32_t>(std::lround(peak.height * shape.sigma * 2.5066));
    peak.volume = peak.area + peak.height;
    peak.fragSize = fragment_size(shape.position, static_cast<int>(analysed.size()));
    // Appended in place: GCC 12 at -O3 warns falsely about the temporary of a concatenation.
    peak.label.assign(1, static_cast<char>('A' + dye));
    peak.label.append(std::to_string(index + 1));
    return peak;
}

// Up to three regions of a few scans around the tallest peaks, in scan order.
std::vector<OffScaleRegion> off_scale_regions(const std::vector<PeakRecord>& peaks, Rng& rng) {
    std::vector<PeakRecord> tallest = peaks;
    std::sort(tallest.begin(), tallest.end(),
              [](const PeakRecord& a, const PeakRecord& b) { return a.height > b.height; });
    tallest.resize(std::min<size_t>(tallest.size(), random_between(rng, 1, 3)));
    std::vector<OffScaleRegion> regions;
    for (const PeakRecord& peak : tallest) {
        regions.push_back(
            {peak.position - random_between(rng, 1, 3), peak.position + random_between(rng, 1, 3)});
    }
    std::sort(regions.begin(), regions.end(),
              [](const OffScaleRegion& a, const OffScaleRegion& b) { return a.start < b.start; });
    return regions;
}

}  // namespace

uint64_t next_random(Rng& rng) {
    uint64_t z = (rng.state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int random_between(Rng& rng, int low, int high) {
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(high) - low + 1);
    return static_cast<int>(low + static_cast<int64_t>(next_random(rng) % span));
}

int peak_count_for(int scan_count) {
    return std::min(36 + scan_count / 400, scan_count / 40);
}

DyeSignal synthesize_dye(int dye, int dye_count, int scan_count, Rng& rng) {
    const std::vector<PeakShape> shapes = place_peaks(dye == dye_count - 1, scan_count, rng);
    DyeSignal signal;
    signal.raw = raw_trace(shapes, scan_count, rng);
    signal.analysed = analysed_trace(shapes, scan_count, rng);
    for (size_t k = 0; k < shapes.size(); ++k) {
        signal.peaks.push_back(peak_record(shapes[k], static_cast<int>(k), dye, signal.analysed));
    }
    signal.off_scale = off_scale_regions(signal.peaks, rng);
    return signal;
}

DyeSignal fragment_dye(int dye, const std::vector<Fragment>& fragments, int scan_count, Rng& rng) {
    std::vector<PeakShape> shapes;
    for (const Fragment& fragment : fragments) {
        if (fragment.dye == dye) {
            shapes.push_back({static_cast<int>(std::lround(scan_of(fragment.bp, scan_count))),
                              fragment.height, 3.0});
        }
    }
    std::sort(shapes.begin(), shapes.end(),
              [](const PeakShape& a, const PeakShape& b) { return a.position < b.position; });
    DyeSignal signal;
    signal.raw = raw_trace(shapes, scan_count, rng);
    signal.analysed = analysed_trace(shapes, scan_count, rng);
    for (size_t k = 0; k < shapes.size(); ++k) {
        signal.peaks.push_back(peak_record(shapes[k], static_cast<int>(k), dye, signal.analysed));
    }
    for (const Fragment& fragment : fragments) {
        if (fragment.dye == dye && fragment.off_scale) {
            const int at = static_cast<int>(std::lround(scan_of(fragment.bp, scan_count)));
            signal.off_scale.push_back({at - 2, at + 2});
        }
    }
    std::sort(signal.off_scale.begin(), signal.off_scale.end(),
              [](const OffScaleRegion& a, const OffScaleRegion& b) { return a.start < b.start; });
    return signal;
}

int capillary_point_count(int scan_count) {
    return std::clamp(scan_count / 32, 1, 499);
}

std::vector<int16_t> capillary_channel(int channel, int points, Rng& rng) {
    // Voltage, current and power ramp up over the first points; the oven is already warm.
    struct Level {
        int steady;
        int noise;
        bool ramps;
    };
    constexpr Level kLevels[] = {{15000, 30, true}, {10, 1, true}, {15, 1, true}, {60, 1, false}};
    const Level level = kLevels[std::clamp(channel, 0, 3)];
    std::vector<int16_t> values;
    for (int i = 0; i < points; ++i) {
        const int ramp = level.ramps ? std::min(i, 5) : 5;
        const int value = level.steady * ramp / 5 + random_between(rng, -level.noise, level.noise);
        values.push_back(clamp16(std::max(0, value)));
    }
    return values;
}

}  // namespace support
