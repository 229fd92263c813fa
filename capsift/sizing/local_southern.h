// SPDX-License-Identifier: MIT
// The Local Southern sizing curve, the method of the instruments' own software: a
// position between matched standard fragments i and i+1 is sized by the mean of the two
// curves L = a + c / (x - x0) through fragments (i-1, i, i+1) and (i, i+1, i+2), by the
// one of them that exists in the first and the last interval, and not at all outside
// the first and the last fragment (no extrapolation). Also the fit measures that decide
// whether a match may be used: the leave-one-out residual of every inner fragment and
// whether every curve rises over its three fragments.
#pragma once

#include <cstdint>
#include <span>

#include "sizing/size_standards.h"

namespace capsift {

// The curve through three points, about its middle one (x_c, y_c): with u = x - x_c,
// L - y_c = slope * u * (u_first - u_pole) / (u - u_pole), the hyperbola through the
// three points; a straight line, L - y_c = slope * u, when they are collinear.
struct ThreePointCurve {
    double x_c;
    double y_c;
    double slope;    // of the chord from the first point to the middle one
    double u_first;  // the first point, about the middle one
    double u_pole;   // the pole x0 - x_c; unused when linear
    bool linear;
};

// The matched standard: positions (scans, rising) and sizes (base pairs, rising) of
// the fragments, and the curve about every inner fragment.
struct SizingCurve {
    int32_t count;
    double positions[MAX_STANDARD_FRAGMENTS];
    double sizes[MAX_STANDARD_FRAGMENTS];
    ThreePointCurve curves[MAX_STANDARD_FRAGMENTS];  // [i] through i-1, i, i+1
};

inline constexpr int32_t MIN_CURVE_POINTS = 4;  // for a leave-one-out residual of every inner point

ThreePointCurve curve_through(double x1, double y1, double x2, double y2, double x3, double y3);
double curve_value(const ThreePointCurve& c, double x);
// Whether the curve rises from its first point to its last, with no pole between.
bool curve_rises(const ThreePointCurve& c, double x_last);

// 0 and the curve built; 1 with fewer than MIN_CURVE_POINTS points or more than the
// capacity, or when positions or sizes do not rise.
int16_t build_sizing_curve(std::span<const double> positions, std::span<const double> sizes,
                           SizingCurve& curve);

// The size at position x: true and `size` within the first to the last fragment,
// false outside.
bool size_at(const SizingCurve& curve, double x, double& size);

// The largest leave-one-out residual, in base pairs, over the inner fragments: each
// sized by the curves of the others, against its own size.
double largest_leave_one_out_residual(const SizingCurve& curve);

// Whether every curve of the match rises over its three fragments.
bool sizing_curve_rises(const SizingCurve& curve);

}  // namespace capsift
