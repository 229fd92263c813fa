// SPDX-License-Identifier: MIT
// The opening in two passes of a running extreme over a window of 2h+1 values, each in
// linear time with a queue of the positions that can still become the extreme.
#include "sizing/raw_baseline.h"

namespace capsift {

namespace {

// to[i] = the least (or, with `maximum`, the greatest) of from[i-h .. i+h], within the
// trace.
void running_extreme(const int32_t* from, int32_t n, int32_t h, bool maximum, int32_t* to,
                     int32_t* queue) {
    auto better = [maximum](int32_t a, int32_t b) { return maximum ? a >= b : a <= b; };
    int32_t head = 0;
    int32_t tail = 0;
    for (int32_t j = 0; j < n + h; ++j) {
        if (j < n) {
            while (tail > head && better(from[j], from[queue[tail - 1]])) {
                --tail;
            }
            queue[tail++] = j;
        }
        int32_t i = j - h;
        if (i < 0) {
            continue;
        }
        while (queue[head] < i - h) {
            ++head;
        }
        to[i] = from[queue[head]];
    }
}

}  // namespace

void subtract_baseline(std::span<const int32_t> raw, int32_t half_window, int32_t* out,
                       int32_t* opened, int32_t* queue) {
    auto n = static_cast<int32_t>(raw.size());
    running_extreme(raw.data(), n, half_window, false, out, queue);
    running_extreme(out, n, half_window, true, opened, queue);
    for (int32_t i = 0; i < n; ++i) {
        out[i] = raw[i] - opened[i];
    }
}

}  // namespace capsift
