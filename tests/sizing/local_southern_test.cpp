// SPDX-License-Identifier: MIT
// The Local Southern curve: three points give back the hyperbola through them (and the
// straight line through collinear ones), a middle interval takes the mean of its two
// curves, the ends take their one curve, and nothing outside the fragments is sized.
#include "sizing/local_southern.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace capsift;

// Rises for x above its pole at 100, and the tests keep to that side: 1000 gives 20 - 100 = -80
// and 4000 gives about -3.1, so the sizes may be negative as long as they rise.
double hyperbola(double x) {
    return 20.0 - 90000.0 / (x - 100.0);
}

TEST(LocalSouthern, ThreePointsGiveTheirHyperbola) {
    ThreePointCurve c =
        curve_through(1000, hyperbola(1000), 2000, hyperbola(2000), 4000, hyperbola(4000));
    EXPECT_FALSE(c.linear);
    // 1500 and 3333 lie between the given points, so they test the shape of the curve and not just
    // that it passes through its points.
    for (double x : {1000.0, 1500.0, 2000.0, 3333.0, 4000.0}) {
        EXPECT_NEAR(curve_value(c, x), hyperbola(x), 1e-9) << x;
    }
    EXPECT_TRUE(curve_rises(c, 4000));
}

TEST(LocalSouthern, CollinearPointsGiveTheirLine) {
    // The slope is 0.1 throughout, so 450 must give 45.
    ThreePointCurve c = curve_through(100, 10, 300, 30, 600, 60);
    EXPECT_TRUE(c.linear);
    EXPECT_DOUBLE_EQ(curve_value(c, 450), 45);
    EXPECT_TRUE(curve_rises(c, 600));
}

// When inside is false, size is only a filler and is not compared.
struct Sized {
    double x;
    bool inside;
    double size;
};

TEST(LocalSouthern, MeanOfTwoCurvesInsideOneCurveAtTheEndsNothingOutside) {
    // Points of two different hyperbolas, so that the two curves of an interval differ.
    std::vector<double> x = {1000, 1500, 2100, 2800, 3600};
    std::vector<double> y = {50, 80, 100, 140, 160};
    auto curve = std::make_unique<SizingCurve>();
    ASSERT_EQ(build_sizing_curve(x, y, *curve), 0);
    // Each curve spans three neighbouring points: 1800 lies between the second and third points,
    // which c1 and c2 share, while 1200 is reached by c1 alone. The end points themselves count as
    // inside.
    ThreePointCurve c1 = curve_through(x[0], y[0], x[1], y[1], x[2], y[2]);
    ThreePointCurve c2 = curve_through(x[1], y[1], x[2], y[2], x[3], y[3]);
    ThreePointCurve c3 = curve_through(x[2], y[2], x[3], y[3], x[4], y[4]);
    const Sized cases[] = {
        {999, false, 0},
        {1000, true, 50},
        {1200, true, curve_value(c1, 1200)},
        {1800, true, (curve_value(c1, 1800) + curve_value(c2, 1800)) / 2},
        {2500, true, (curve_value(c2, 2500) + curve_value(c3, 2500)) / 2},
        {3000, true, curve_value(c3, 3000)},
        {3600, true, 160},
        {3601, false, 0},
    };
    for (const Sized& c : cases) {
        // No expected size is negative, so a call that returns true without writing a size fails.
        double size = -1;
        ASSERT_EQ(size_at(*curve, c.x, size), c.inside) << c.x;
        if (c.inside) {
            EXPECT_NEAR(size, c.size, 1e-9) << c.x;
        }
    }
}

TEST(LocalSouthern, LeaveOneOutResidualIsZeroOnOneHyperbolaAndSeesAnOutlier) {
    std::vector<double> x = {800, 1200, 1700, 2300, 3000, 3800};
    std::vector<double> y;
    for (double v : x) {
        y.push_back(hyperbola(v));
    }
    auto curve = std::make_unique<SizingCurve>();
    ASSERT_EQ(build_sizing_curve(x, y, *curve), 0);
    EXPECT_NEAR(largest_leave_one_out_residual(*curve), 0, 1e-9);
    EXPECT_TRUE(sizing_curve_rises(*curve));
    // The fourth size goes from about -20.9 to -15.9, still below the next at -11.0, so the points
    // keep rising and the second build into the same object must succeed.
    y[3] += 5;
    ASSERT_EQ(build_sizing_curve(x, y, *curve), 0);
    EXPECT_GT(largest_leave_one_out_residual(*curve), 4);
}

TEST(LocalSouthern, RefusesTooFewOrFallingPoints) {
    auto curve = std::make_unique<SizingCurve>();
    std::vector<double> three = {1, 2, 3};
    EXPECT_EQ(build_sizing_curve(three, three, *curve), 1);
    std::vector<double> x = {1, 2, 3, 4};
    std::vector<double> falling = {10, 20, 15, 30};
    EXPECT_EQ(build_sizing_curve(x, falling, *curve), 1);
    // Equal neighbours in x are refused too, here the two 2s.
    std::vector<double> same = {1, 2, 2, 4};
    EXPECT_EQ(build_sizing_curve(same, x, *curve), 1);
}

}  // namespace
