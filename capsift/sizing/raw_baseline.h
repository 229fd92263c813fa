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

// The work space of the opening, made once for a run: the trace with the window's
// reach on either side of it.
struct BaselineWork {
    int16_t* padded;
    int32_t capacity;  // values of `padded`
};

// Work for traces of up to `length` values and windows of up to `half_window` on either
// side. 0 made, 1 an allocation failed.
[[nodiscard]] int16_t make_baseline_work(BaselineWork& work, int32_t length, int32_t half_window);
void free_baseline_work(BaselineWork& work);

// `out` = `raw` less its baseline, over a window of `half_window` values on either side
// of each, which beyond the trace's ends takes only the trace. `out` holds at least
// raw.size() values; a trace or window longer than `work` was made for gives no
// baseline (`out` is the trace).
void subtract_baseline(std::span<const int16_t> raw, int32_t half_window, int32_t* out,
                       BaselineWork& work);

}  // namespace capsift
