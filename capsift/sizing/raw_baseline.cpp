// SPDX-License-Identifier: MIT
// The opening in two passes of a running extreme over a window of 2h+1 values, each in
// linear time by the van Herk / Gil-Werman scheme: within blocks of the window's
// length, the extreme from the block's start up to a point and from a point down to
// the block's end; a window spans at most two blocks, so its extreme is the extreme of
// one value of each. Beyond the trace's ends the window takes only the trace.
#include "sizing/raw_baseline.h"

#include <algorithm>

namespace capsift {

namespace {

template <class Value, class Pick>
void running_extreme(const Value* from, int32_t n, int32_t h, int32_t* to, int32_t* forward,
                     int32_t* backward, Pick pick) {
    int32_t w = 2 * h + 1;
    for (int32_t start = 0; start < n; start += w) {
        int32_t end = std::min(n, start + w);
        forward[start] = from[start];
        for (int32_t i = start + 1; i < end; ++i) {
            forward[i] = pick(forward[i - 1], from[i]);
        }
        backward[end - 1] = from[end - 1];
        for (int32_t i = end - 2; i >= start; --i) {
            backward[i] = pick(backward[i + 1], from[i]);
        }
    }
    // A whole window spans two neighbouring blocks, or is one block: the extreme of the
    // one value of each is its own. A window cut by an end of the trace spans one block
    // from its start or up to its end, or two.
    auto cut_window = [&](int32_t i) {
        int32_t low = std::max(0, i - h);
        int32_t high = std::min(n - 1, i + h);
        if (low / w != high / w) {
            return pick(backward[low], forward[high]);
        }
        return low % w == 0 ? forward[high] : backward[low];
    };
    int32_t whole_from = std::min(h, n);
    int32_t whole_to = std::max(whole_from, n - h);
    for (int32_t i = 0; i < whole_from; ++i) {
        to[i] = cut_window(i);
    }
    for (int32_t i = whole_from; i < whole_to; ++i) {
        to[i] = pick(backward[i - h], forward[i + h]);
    }
    for (int32_t i = whole_to; i < n; ++i) {
        to[i] = cut_window(i);
    }
}

}  // namespace

void subtract_baseline(std::span<const int16_t> raw, int32_t half_window, int32_t* out,
                       int32_t* opened, int32_t* forward, int32_t* backward) {
    auto n = static_cast<int32_t>(raw.size());
    auto least = [](int32_t a, int32_t b) { return std::min(a, b); };
    auto greatest = [](int32_t a, int32_t b) { return std::max(a, b); };
    running_extreme(raw.data(), n, half_window, out, forward, backward, least);
    running_extreme(out, n, half_window, opened, forward, backward, greatest);
    for (int32_t i = 0; i < n; ++i) {
        out[i] = raw[i] - opened[i];
    }
}

}  // namespace capsift
