// SPDX-License-Identifier: MIT
// The opening in two passes of a running extreme over a window of w = 2h+1 values. Each
// is the extreme of windows of doubling length, taken in place over the trace padded by
// h values on either side that never win (the largest value for a minimum, the least
// for a maximum), so that a window cut by an end of the trace takes only the trace: the
// extreme of the windows of length 2L starting at i is that of the two of length L
// starting at i and at i + L, and a window of length w is the union of the two of the
// largest length L <= w that start at its start and end at its end. Every step is the
// same operation on neighbouring values, eight at a time in a vector of the compiler's
// own types (one SSE2 or NEON register), which keeps a raw baseline to a few
// instructions a value where a block scheme's running extremes, one value after the
// other, took tens.
#include "sizing/raw_baseline.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "record/closed_containers.h"
#include "sizing/vector_lanes.h"

namespace capsift {

namespace {

using Lanes = int16_t __attribute__((vector_size(16)));
constexpr int32_t LANES = sizeof(Lanes) / sizeof(int16_t);

Lanes lanes_at(const int16_t* at) {
    return load_lanes<Lanes>(at);
}

struct Least {
    static constexpr int16_t never_wins = std::numeric_limits<int16_t>::max();
    static int16_t of(int16_t a, int16_t b) { return std::min(a, b); }
    static Lanes of(Lanes a, Lanes b) { return a < b ? a : b; }
};

struct Greatest {
    static constexpr int16_t never_wins = std::numeric_limits<int16_t>::min();
    static int16_t of(int16_t a, int16_t b) { return std::max(a, b); }
    static Lanes of(Lanes a, Lanes b) { return a > b ? a : b; }
};

// v[i] = the extreme of v[i] and v[i + offset], for i from 0 to count - 1, in place:
// every value is read before it is written, in ascending order.
template <class Pick>
void combine(int16_t* v, int32_t count, int32_t offset) {
    int32_t i = 0;
    for (; i + LANES <= count; i += LANES) {
        Lanes picked = Pick::of(lanes_at(v + i), lanes_at(v + i + offset));
        std::memcpy(v + i, &picked, sizeof picked);
    }
    for (; i < count; ++i) {
        v[i] = Pick::of(v[i], v[i + offset]);
    }
}

// v holds n values with h padding values on either side; afterwards v[i] is the extreme
// of the window of 2h+1 values centred on the trace's value i, for i from 0 to n - 1.
template <class Pick>
void running_extreme(int16_t* v, int32_t n, int32_t h) {
    std::fill(v, v + h, Pick::never_wins);
    std::fill(v + h + n, v + 2 * h + n, Pick::never_wins);
    const int32_t w = 2 * h + 1;
    const int32_t padded = n + 2 * h;
    int32_t length = 1;
    for (; 2 * length <= w; length *= 2) {
        combine<Pick>(v, padded - 2 * length + 1, length);
    }
    combine<Pick>(v, n, w - length);
}

// out[i] = raw[i] - baseline[i], widened to 32 bits eight values at a time.
void take_off(std::span<const int16_t> raw, const int16_t* baseline, int32_t* out) {
    using Wide = int32_t __attribute__((vector_size(32)));
    auto n = static_cast<int32_t>(raw.size());
    int32_t i = 0;
    for (; i + LANES <= n; i += LANES) {
        Wide wide = __builtin_convertvector(lanes_at(raw.data() + i), Wide) -
                    __builtin_convertvector(lanes_at(baseline + i), Wide);
        std::memcpy(out + i, &wide, sizeof wide);
    }
    for (; i < n; ++i) {
        out[i] = raw[i] - baseline[i];
    }
}

}  // namespace

int16_t make_baseline_work(BaselineWork& work, int32_t length, int32_t half_window) {
    int32_t capacity = length + 2 * half_window;
    work.padded = make_vector<int16_t>(capacity);
    work.capacity = work.padded != nullptr ? capacity : 0;
    return work.padded != nullptr ? 0 : 1;
}

void free_baseline_work(BaselineWork& work) {
    free_vector(work.padded);
    work = BaselineWork{};
}

void subtract_baseline(std::span<const int16_t> raw, int32_t half_window, int32_t* out,
                       BaselineWork& work) {
    auto n = static_cast<int32_t>(raw.size());
    int32_t h = std::max(0, half_window);
    if (int64_t{n} + 2 * int64_t{h} > work.capacity) {
        std::copy(raw.begin(), raw.end(), out);
        return;
    }
    int16_t* v = work.padded;
    std::copy(raw.begin(), raw.end(), v + h);
    running_extreme<Least>(v, n, h);
    // The minima move up by h, into the place of the trace for the second pass.
    std::memmove(v + h, v, static_cast<size_t>(n) * sizeof(int16_t));
    running_extreme<Greatest>(v, n, h);
    take_off(raw, v, out);
}

}  // namespace capsift
