// SPDX-License-Identifier: MIT
// The Local Southern curve. Each three-point curve is solved about its middle point,
// where the chord slopes to the two outer points give the pole directly; this keeps the
// numbers small (scans and base pairs about the middle point) and turns collinear
// points into the straight line that is the curve's limit.
#include "sizing/local_southern.h"

#include <algorithm>
#include <cmath>

namespace capsift {

namespace {

// Collinear when the two chord slopes agree to this relative difference.
constexpr double COLLINEAR = 1e-12;

double mean_size(const SizingCurve& c, int32_t interval, double x) {
    double sum = 0;
    int32_t n = 0;
    if (interval >= 1) {
        sum += curve_value(c.curves[interval], x);
        ++n;
    }
    if (interval + 2 < c.count) {
        sum += curve_value(c.curves[interval + 1], x);
        ++n;
    }
    return sum / n;
}

// Fragment j sized by the curves of the fragments around it without it.
double left_out_size(const SizingCurve& c, int32_t j) {
    const double* x = c.positions;
    const double* y = c.sizes;
    double sum = 0;
    int32_t n = 0;
    if (j >= 2) {
        sum += curve_value(
            curve_through(x[j - 2], y[j - 2], x[j - 1], y[j - 1], x[j + 1], y[j + 1]), x[j]);
        ++n;
    }
    if (j + 2 < c.count) {
        sum += curve_value(
            curve_through(x[j - 1], y[j - 1], x[j + 1], y[j + 1], x[j + 2], y[j + 2]), x[j]);
        ++n;
    }
    return sum / n;
}

}  // namespace

ThreePointCurve curve_through(double x1, double y1, double x2, double y2, double x3, double y3) {
    ThreePointCurve c{x2, y2, 0, x1 - x2, 0, true};
    double u1 = x1 - x2;
    double u3 = x3 - x2;
    double s1 = (y1 - y2) / u1;
    double s3 = (y3 - y2) / u3;
    c.slope = s1;
    if (std::fabs(s3 - s1) <= COLLINEAR * std::max(std::fabs(s1), std::fabs(s3))) {
        return c;
    }
    // Through (u1, v1), (0, 0), (u3, v3): v = k u / (u - u0) with k = s1 (u1 - u0) =
    // s3 (u3 - u0), so u0 = (v3 - v1) / (s3 - s1).
    c.u_pole = (y3 - y1) / (s3 - s1);
    c.linear = false;
    return c;
}

double curve_value(const ThreePointCurve& c, double x) {
    double u = x - c.x_c;
    if (c.linear) {
        return c.y_c + c.slope * u;
    }
    return c.y_c + c.slope * u * (c.u_first - c.u_pole) / (u - c.u_pole);
}

bool curve_rises(const ThreePointCurve& c, double x_last) {
    if (c.linear) {
        return c.slope > 0;
    }
    double u_last = x_last - c.x_c;
    bool pole_between = c.u_pole >= c.u_first && c.u_pole <= u_last;
    // dv/du = -k u0 / (u - u0)^2, of one sign on each side of the pole.
    double k = c.slope * (c.u_first - c.u_pole);
    return !pole_between && -k * c.u_pole > 0;
}

int16_t build_sizing_curve(std::span<const double> positions, std::span<const double> sizes,
                           SizingCurve& curve) {
    auto n = static_cast<int32_t>(positions.size());
    if (n < MIN_CURVE_POINTS || n > MAX_STANDARD_FRAGMENTS || sizes.size() != positions.size()) {
        return 1;
    }
    for (int32_t i = 1; i < n; ++i) {
        if (!(positions[i] > positions[i - 1]) || !(sizes[i] > sizes[i - 1])) {
            return 1;
        }
    }
    curve.count = n;
    std::copy(positions.begin(), positions.end(), curve.positions);
    std::copy(sizes.begin(), sizes.end(), curve.sizes);
    for (int32_t i = 1; i + 1 < n; ++i) {
        curve.curves[i] = curve_through(positions[i - 1], sizes[i - 1], positions[i], sizes[i],
                                        positions[i + 1], sizes[i + 1]);
    }
    return 0;
}

bool size_at(const SizingCurve& curve, double x, double& size) {
    const double* first = curve.positions;
    const double* last = curve.positions + curve.count;
    if (curve.count < MIN_CURVE_POINTS || !(x >= first[0]) || !(x <= last[-1])) {
        return false;
    }
    // The interval [i, i+1] that holds x; the last fragment belongs to the last one.
    auto i = static_cast<int32_t>(std::upper_bound(first, last, x) - first) - 1;
    i = std::min(i, curve.count - 2);
    size = mean_size(curve, i, x);
    return true;
}

double largest_leave_one_out_residual(const SizingCurve& curve) {
    double largest = 0;
    for (int32_t j = 1; j + 1 < curve.count; ++j) {
        largest = std::max(largest, std::fabs(left_out_size(curve, j) - curve.sizes[j]));
    }
    return largest;
}

bool sizing_curve_rises(const SizingCurve& curve) {
    for (int32_t i = 1; i + 1 < curve.count; ++i) {
        if (!curve_rises(curve.curves[i], curve.positions[i + 1])) {
            return false;
        }
    }
    return true;
}

}  // namespace capsift
