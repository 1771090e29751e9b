/*
 * The tests check Transform and InvTrans against known points, against each other and at the ends
 * of the number range. The code in Controls picks the function, and the floating-point flags,
 * which stay set until cleared, show whether a call overflowed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/FpGuard.h"
#include "input/Transform.h"

using namespace karvo;

namespace {

Controls withTransformation(int code) {
    Controls controls;
    controls.transformation = code;
    return controls;
}

}  // namespace

// Code 2 is sqrt(y) - 1 / sqrt(y), so 4 gives 2 - 0.5 = 1.5. Back again, (1.5 + sqrt(1.5 * 1.5 +
// 4)) / 2 = 2, and its square is 4.
TEST(transform, fixed_points) {
    EXPECT_EQ(Transform(withTransformation(1), 1), 0);
    EXPECT_EQ(Transform(withTransformation(2), 1), 0);
    EXPECT_EQ(Transform(withTransformation(3), 0.5), 0);
    EXPECT_NEAR(Transform(withTransformation(4), std::exp(-1.0)), 0, 1e-15);
    EXPECT_EQ(Transform(withTransformation(2), 4), 1.5);

    EXPECT_EQ(InvTrans(withTransformation(1), 0), 1);
    EXPECT_EQ(InvTrans(withTransformation(2), 0), 1);
    EXPECT_EQ(InvTrans(withTransformation(3), 0), 0.5);
    EXPECT_DOUBLE_EQ(InvTrans(withTransformation(4), 0), std::exp(-1.0));
    EXPECT_EQ(InvTrans(withTransformation(2), 1.5), 4);
    EXPECT_EQ(Transform(withTransformation(0), -7.25), -7.25);
    EXPECT_EQ(InvTrans(withTransformation(0), -7.25), -7.25);
}

TEST(transform, inverse_undoes_transform) {
    const std::vector<double> unit = {1e-12, 0.001, 0.25, 0.5, 0.9, 0.999999};
    const std::vector<double> positive = {1e-24, 1e-20, 1e-16, 1e-12, 1e-8, 1e-6,
                                          0.01,  1,     3.5,   1e6,   1e150};
    // Codes 3 and 4 are defined between 0 and 1. The tolerance scales with y, so tiny values are
    // tested as strictly as large ones. Under code 2 they give large negative z, where z + sqrt(z
    // * z + 4) would cancel.
    for (int code = 0; code <= 4; ++code) {
        Controls c = withTransformation(code);
        for (double y : code >= 3 ? unit : positive) {
            SCOPED_TRACE(std::to_string(code) + ": " + std::to_string(y));
            EXPECT_NEAR(InvTrans(c, Transform(c, y)), y, 1e-13 * y);
        }
    }
    for (int code : {1, 2})
        EXPECT_NEAR(InvTrans(withTransformation(code), Transform(withTransformation(code), 1e-100)),
                    1e-100, 1e-113)
            << code;
}

TEST(transform, square_root_inverse_of_values_from_zero_up_is_as_it_was) {
    const Controls c = withTransformation(2);
    for (double z : {0.0, 1e-300, 1e-8, 0.5, 1.5, 3.0, 1e10, 1e150}) {
        // From zero up nothing cancels, so the direct formula in long double is the exact
        // reference.
        const long double w = (z + std::sqrt(static_cast<long double>(z) * z + 4)) / 2;
        EXPECT_EQ(InvTrans(c, z), static_cast<double>(w * w)) << z;
    }
}

TEST(transform, inverse_is_defined_on_every_real_and_overflow_is_a_fault) {
    for (int code = 2; code <= 4; ++code) {
        Controls c = withTransformation(code);
        clearFp();
        for (double z : {-700.0, -30.0, 0.0, 30.0, 700.0}) {
            double y = InvTrans(c, z);
            EXPECT_GE(y, 0);
            if (code >= 3) {
                EXPECT_LE(y, 1);
            }
        }
        EXPECT_FALSE(fpFaultRaised()) << code;
    }
    // exp(1000) exceeds double. Clearing the flag afterwards keeps it from later tests.
    clearFp();
    InvTrans(withTransformation(1), 1000);
    EXPECT_TRUE(fpFaultRaised());
    clearFp();
}

TEST(transform, code_outside_the_list_is_the_identity) {
    // The valid codes run from 0 to 4.
    for (int code : {-1, 5, 99}) {
        Controls c = withTransformation(code);
        EXPECT_EQ(transformationOf(c), Transformation::none);
        EXPECT_EQ(Transform(c, 0.3), 0.3);
        EXPECT_EQ(InvTrans(c, -2.5), -2.5);
    }
}
