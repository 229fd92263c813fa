// SPDX-License-Identifier: MIT
// The baseline of a raw trace: the opening (running minimum, then running maximum of
// that, over windows cut at the trace's ends) against the plain definition, on traces
// of noise and peaks over a drift, for windows from one value to longer than the trace
// (lengths that are and are not a power of two, and a part of the eight-value vectors).
#include "sizing/raw_baseline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/synthetic_traces.h"

namespace {

using namespace capsift;

std::vector<int32_t> plain_extreme(const std::vector<int32_t>& v, int32_t h, bool maximum) {
    auto n = static_cast<int32_t>(v.size());
    std::vector<int32_t> out(v.size());
    for (int32_t i = 0; i < n; ++i) {
        auto first = v.begin() + std::max(0, i - h);
        auto last = v.begin() + std::min(n - 1, i + h) + 1;
        out[i] = maximum ? *std::max_element(first, last) : *std::min_element(first, last);
    }
    return out;
}

TEST(RawBaseline, IsTheOpeningOfTheTrace) {
    support::Rng rng{11};
    for (int32_t n : {1, 2, 7, 300, 1001}) {
        std::vector<int32_t> raw(n);
        for (int32_t x = 0; x < n; ++x) {
            double peak = 3000 * std::exp(-0.5 * std::pow((x % 97 - 40) / 3.0, 2));
            raw[x] =
                500 + x / 3 + support::random_between(rng, -20, 20) + static_cast<int32_t>(peak);
        }
        for (int32_t h : {0, 1, 5, 50, 2000}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " h " << h);
            std::vector<int32_t> opened = plain_extreme(plain_extreme(raw, h, false), h, true);
            std::vector<int32_t> out(n);
            const std::vector<int16_t> recorded(raw.begin(), raw.end());
            BaselineWork work{};
            ASSERT_EQ(make_baseline_work(work, n, h), 0);
            subtract_baseline(recorded, h, out.data(), work);
            free_baseline_work(work);
            for (int32_t x = 0; x < n; ++x) {
                ASSERT_EQ(out[x], raw[x] - opened[x]) << x;
            }
        }
    }
}

// A trace longer than the work space was made for is left as it is, never read or
// written beyond the space.
TEST(RawBaseline, ATraceBeyondTheWorkSpaceKeepsItsValues) {
    const std::vector<int16_t> recorded{5, 9, 7, 300, 8, 6};
    BaselineWork work{};
    ASSERT_EQ(make_baseline_work(work, 3, 1), 0);
    std::vector<int32_t> out(recorded.size());
    subtract_baseline(recorded, 1, out.data(), work);
    free_baseline_work(work);
    EXPECT_EQ(out, std::vector<int32_t>(recorded.begin(), recorded.end()));
}

}  // namespace
