// SPDX-License-Identifier: MIT
// The baseline of a raw trace, taken off before its peaks are found: the morphological
// opening of the trace (the running minimum over a window, then the running maximum of
// that), which follows the slow drift of the raw signal under the peaks but not the
// peaks, which are narrower than the window.
#pragma once

#include <cstdint>
#include <span>

namespace capsift {

// Scans on either side of a point that its baseline is taken over.
inline constexpr int32_t BASELINE_HALF_WINDOW = 100;

// `out` = `raw` less its baseline; `opened`, `forward` and `backward` are work arrays.
// All four hold at least raw.size() values.
void subtract_baseline(std::span<const int16_t> raw, int32_t half_window, int32_t* out,
                       int32_t* opened, int32_t* forward, int32_t* backward);

}  // namespace capsift
