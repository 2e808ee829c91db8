/*
 * Checks the maths types against values worked out by hand: rotations, approximate equality,
 * hashes, scalar and vector helpers, rectangles, matrices and planes. The tests share no state,
 * only the two ExpectNear helpers, which compare component by component. Vector and quaternion ==
 * is itself tolerant, so EXPECT_TRUE(a == b) is not a bitwise check. Vectors treat +z as forward,
 * while the projection matrices look down -z, and the expected signs depend on that.
 */
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ostream>

namespace {

using engine::Color;
using engine::Matrix4x4;
using engine::Plane;
using engine::Quaternion;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
namespace Mathf = engine::Mathf;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual.ToString();
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual.ToString();
    EXPECT_NEAR(actual.z, expected.z, tolerance) << actual.ToString();
}

void ExpectNear(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance = 1e-4f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << "at " << r << "," << c;
}

// --- Euler angles: Z first, then X, then Y; read back in [0, 360) ------------------------------

struct EulerCase {
    Vector3 input;
    Vector3 expectedAngles;
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter; without it the
// case would show up as raw bytes.
void PrintTo(const EulerCase& c, std::ostream* os) {
    *os << c.input.ToString();
}

class EulerRoundTrip : public testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReadsBackTheNormalisedAngles) {
    const auto& c = GetParam();
    const Quaternion q = Quaternion::Euler(c.input);
    const Vector3 angles = q.eulerAngles();
    ExpectNear(angles, c.expectedAngles, 2e-3f);
    for (float a : {angles.x, angles.y, angles.z}) {
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
    }
    // The same rotation (possibly as -q, which `==` tells apart).
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(angles), q), 0.01f);
}

// Plain wrapping adds or takes 360: (-10, 370, -30) gives (350, 10, 330). A pitch of 120 is folded
// to 180 - 120 = 60, with yaw and roll turned by 180. At a pitch of 90 only yaw minus roll
// matters, so 30 and 20 read back as 10 and 0; at -90 it is their sum, 50.
INSTANTIATE_TEST_SUITE_P(
    Math, EulerRoundTrip,
    testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{10, 20, 30}, {10, 20, 30}},
                    EulerCase{{-10, 370, -30}, {350, 10, 330}},
                    EulerCase{{45, 135, 270}, {45, 135, 270}},
                    // Pitch beyond 90 degrees comes back as the equivalent rotation.
                    EulerCase{{120, 0, 0}, {60, 180, 180}},
                    // Straight down or up: the roll folds into the yaw.
                    EulerCase{{90, 30, 0}, {90, 30, 0}}, EulerCase{{90, 30, 20}, {90, 10, 0}},
                    EulerCase{{-90, 30, 20}, {270, 50, 0}}));

// --- rotating vectors ---------------------------------------------------------------------------

struct RotateCase {
    const char* name;
    Quaternion rotation;
    Vector3 input;
    Vector3 expected;
};

TEST(Math, QuaternionRotatesVectorsTheEngineWay) {
    // The axis (1, 1, 0) is not of unit length, so AngleAxis has to normalise it. A half turn
    // about that diagonal swaps x and y, which takes right to up.
    const RotateCase cases[] = {
        {"yaw right", Quaternion::Euler(0, 90, 0), Vector3::forward, Vector3::right},
        {"pitch down", Quaternion::Euler(90, 0, 0), Vector3::forward, Vector3::down},
        {"roll left", Quaternion::Euler(0, 0, 90), Vector3::right, Vector3::up},
        // Z before Y: right rolls to up, which the yaw leaves alone.
        {"roll then yaw", Quaternion::Euler(0, 90, 90), Vector3::right, Vector3::up},
        // X before Y: forward pitches to down, which the yaw leaves alone.
        {"pitch then yaw", Quaternion::Euler(90, 90, 0), Vector3::forward, Vector3::down},
        {"axis", Quaternion::AngleAxis(180, {1, 1, 0}), Vector3::right, Vector3::up},
        {"identity", Quaternion::identity, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.rotation * c.input, c.expected);
    }
}

TEST(Math, QuaternionProductInverseAndAngle) {
    const Quaternion yaw = Quaternion::Euler(0, 90, 0);
    const Quaternion pitch = Quaternion::Euler(90, 0, 0);
    // The right-hand rotation applies first.
    EXPECT_TRUE(yaw * pitch == Quaternion::Euler(90, 90, 0));
    // With the yaw first, forward turns to right and the pitch about x leaves it there; with the
    // pitch first, it ends up pointing down.
    EXPECT_FALSE(pitch * yaw == Quaternion::Euler(90, 90, 0));

    const Quaternion q = Quaternion::Euler(12, 34, 56);
    EXPECT_TRUE(q * Quaternion::Inverse(q) == Quaternion::identity);
    ExpectNear(Quaternion::Inverse(q) * (q * Vector3{1, 2, 3}), {1, 2, 3});
    // A quaternion of any length inverts to the inverse rotation scaled to match.
    const Quaternion scaled{q.x * 2, q.y * 2, q.z * 2, q.w * 2};
    // The doubled quaternion has squared length 4. Its conjugate alone would give a product of (0,
    // 0, 0, 4); dividing by 4 brings that to identity.
    EXPECT_TRUE(scaled * Quaternion::Inverse(scaled) == Quaternion::identity);

    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, yaw), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(yaw, yaw), 0.0f, 0.0f);

    const Quaternion n = Quaternion::Normalize(scaled);
    EXPECT_NEAR(Quaternion::Dot(n, n), 1.0f, 1e-6f);
    EXPECT_TRUE(Quaternion::Normalize({0, 0, 0, 0}) == Quaternion::identity);
}

// --- approximate equality ------------------------------------------------------------------------

TEST(Math, ApproximateEqualityStopsAtTheEngineThreshold) {
    struct Case {
        float offset;
        bool equal;
    };
    // The threshold is 1e-5 squared in single precision; exactly 1e-5 apart is already unequal.
    const Case cases[] = {{0.0f, true}, {9.9e-6f, true}, {1e-5f, false}, {1.1e-5f, false}};
    // 9.9e-6 squared is about 9.8e-11, just under the limit of 1e-10. Two such offsets add up to
    // about 1.96e-10, which is why the last check in the loop expects inequality.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        // Offsets from zero, so that the sums are exact.
        EXPECT_EQ(Vector2(0, 0) == Vector2(c.offset, 0), c.equal);
        EXPECT_EQ(Vector3(0, 0, 0) == Vector3(0, 0, c.offset), c.equal);
        EXPECT_EQ(Vector4(0, 0, 0, 0) == Vector4(0, 0, 0, c.offset), c.equal);
        EXPECT_EQ(Color(0, 0, 0, 0) == Color(0, c.offset, 0, 0), c.equal);
        EXPECT_EQ(Vector3(0, 0, 0) != Vector3(0, c.offset, 0), !c.equal);
        // Spread over two components the squared distance adds up.
        EXPECT_FALSE(Vector2(0, 0) == Vector2(9.9e-6f, 9.9e-6f));
    }
    // Rotations compare by their dot product, without folding q and -q together (as the engine
    // does); the angle between them is still zero.
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const Quaternion negated{-q.x, -q.y, -q.z, -q.w};
    EXPECT_FALSE(q == negated);
    EXPECT_EQ(Quaternion::Angle(q, negated), 0.0f);
    // The dot product is the cosine of half the angle between two rotations: 0.01 degrees lowers
    // it from 1 by about 4e-9, 0.5 degrees by about 1e-5. The limit must lie between the two.
    EXPECT_TRUE(q == Quaternion::Euler(10, 20, 30.01f));
    EXPECT_FALSE(q == Quaternion::Euler(10, 20, 30.5f));
}

TEST(Math, HashesTreatBothZerosAlike) {
    // 0.0 and -0.0 compare equal but differ in their sign bit, so a hash of the raw bits would
    // tell them apart.
    EXPECT_EQ(Vector2(0.0f, 1.0f).GetHashCode(), Vector2(-0.0f, 1.0f).GetHashCode());
    EXPECT_EQ(Vector3(1, -0.0f, 2).GetHashCode(), Vector3(1, 0, 2).GetHashCode());
    EXPECT_EQ(Color(-0.0f, 0, 0, 1).GetHashCode(), Color::black.GetHashCode());
    // Swapped components must give another hash here, which a plain sum or xor of the two would
    // not.
    EXPECT_NE(Vector2(1, 2).GetHashCode(), Vector2(2, 1).GetHashCode());
}

// --- scalar helpers ------------------------------------------------------------------------------

TEST(Math, ScalarHelpers) {
    struct Case {
        const char* name;
        float actual;
        float expected;
    };
    // Lerp holds t = 2 to 1 and returns 4, while LerpUnclamped goes on to 2 + 2 * 2 = 6.
    // Repeat(-1, 3) gives 2, where fmod would give -1. PingPong(4, 3) is 1 past the turn, so 3 - 1
    // = 2. InverseLerp over an empty range returns 0 instead of dividing by zero.
    const Case cases[] = {
        {"Clamp below", Mathf::Clamp(-1.0f, 0.0f, 2.0f), 0.0f},
        {"Clamp01 above", Mathf::Clamp01(1.5f), 1.0f},
        {"Lerp clamps t", Mathf::Lerp(2.0f, 4.0f, 2.0f), 4.0f},
        {"LerpUnclamped", Mathf::LerpUnclamped(2.0f, 4.0f, 2.0f), 6.0f},
        {"InverseLerp", Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f},
        {"InverseLerp empty range", Mathf::InverseLerp(5.0f, 5.0f, 7.0f), 0.0f},
        {"MoveTowards step", Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f},
        {"MoveTowards down", Mathf::MoveTowards(10.0f, 0.0f, 3.0f), 7.0f},
        {"MoveTowards arrives", Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f},
        {"Repeat negative", Mathf::Repeat(-1.0f, 3.0f), 2.0f},
        {"Repeat wraps", Mathf::Repeat(7.5f, 3.0f), 1.5f},
        {"PingPong rising", Mathf::PingPong(1.0f, 3.0f), 1.0f},
        {"PingPong falling", Mathf::PingPong(4.0f, 3.0f), 2.0f},
        {"Deg2Rad", 180.0f * Mathf::Deg2Rad, 3.14159265f},
        {"Rad2Deg", Mathf::PI * Mathf::Rad2Deg, 180.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.actual, c.expected, 1e-5f) << c.name;
    EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
    // The float nearest to 1.0000001 is one step above 1, about 1.2e-7 away; 1.00001 is about 1e-5
    // away. The tolerance at 1 lies between them.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    // Near zero a purely relative tolerance shrinks to nothing, so an absolute floor is needed as
    // well.
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon));
}

TEST(Math, VectorOperations) {
    EXPECT_TRUE(Vector3::Cross(Vector3::right, Vector3::up) == Vector3::forward);
    EXPECT_FLOAT_EQ(Vector3::Dot({1, 2, 3}, {4, 5, 6}), 32.0f);
    EXPECT_FLOAT_EQ(Vector3(3, 4, 0).magnitude(), 5.0f);
    EXPECT_TRUE(Vector3(3, 4, 0).normalized() == Vector3(0.6f, 0.8f, 0));
    // Too short to have a direction.
    EXPECT_TRUE(Vector3(1e-6f, 0, 0).normalized() == Vector3::zero);
    EXPECT_FLOAT_EQ(Vector2::Distance({0, 0}, {3, 4}), 5.0f);
    EXPECT_TRUE(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 0.5f) == Vector3(1, 2, 3));
    EXPECT_TRUE(Vector3::Scale({1, 2, 3}, {2, 2, 2}) == Vector3(2, 4, 6));
    EXPECT_TRUE(Vector2::Min({1, 5}, {3, 2}) == Vector2(1, 2));
    EXPECT_TRUE(Vector4::Max({1, 5, 0, 0}, {3, 2, 0, 1}) == Vector4(3, 5, 0, 1));
    EXPECT_TRUE(-Vector3(1, 2, 3) / 2.0f == Vector3(-0.5f, -1, -1.5f));
    const Vector3 widened = Vector2(1, 2);
    EXPECT_TRUE(widened == Vector3(1, 2, 0));
}

TEST(Math, RectEdgesAndTextForm) {
    // Given as x, y, width, height, so the centre is (10 + 15, 20 + 20) and the maximum corner (10
    // + 30, 20 + 40).
    const Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.center() == Vector2(25, 40));
    EXPECT_TRUE(r.max() == Vector2(40, 60));
    EXPECT_TRUE(r.Contains({10, 20}));   // minimum edges inside
    EXPECT_FALSE(r.Contains({40, 30}));  // maximum edges outside
    EXPECT_TRUE(r.Overlaps({39, 59, 5, 5}));
    EXPECT_FALSE(r.Overlaps({40, 20, 5, 5}));  // touching only
    EXPECT_TRUE(Rect::MinMaxRect(1, 2, 4, 6) == Rect(1, 2, 3, 4));
    EXPECT_EQ(Rect(0, 90, 1080, 2160.5f).ToString(),
              "(x:0.00, y:90.00, width:1080.00, height:2160.50)");
    // 0.125 is exact in binary and lies halfway between 0.12 and 0.13; the tie goes to the even
    // digit.
    EXPECT_EQ(Vector3(1, -2.5f, 0.125f).ToString(), "(1.00, -2.50, 0.12)");
    EXPECT_EQ(Color::red.ToString(), "RGBA(1.000, 0.000, 0.000, 1.000)");
}

// --- matrices
// -------------------------------------------------------------------------------------

TEST(Math, MatrixInverseUndoesTheTransform) {
    // The perspective matrix has a bottom row other than (0, 0, 0, 1), so an inverse written for
    // affine matrices alone would fail here.
    const Matrix4x4 matrices[] = {
        Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(30, 45, 60), {2, 0.5f, 3}),
        Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000),
        Matrix4x4::Ortho(-4, 4, -3, 3, 0.1f, 50),
    };
    for (const auto& m : matrices) {
        ExpectNear(m.inverse() * m, Matrix4x4::identity);
        ExpectNear(m * m.inverse(), Matrix4x4::identity);
    }
    const Matrix4x4 trs = matrices[0];
    const Vector3 p{-4, 5, 6};
    ExpectNear(trs.inverse().MultiplyPoint3x4(trs.MultiplyPoint3x4(p)), p);
    // A singular matrix has no inverse.
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero);
}

TEST(Math, MatrixTransformsPointsAndVectors) {
    const Matrix4x4 trs = Matrix4x4::TRS({10, 0, 0}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    // Scale, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), the yaw turns it to (2,
    // 0, 0), and the offset makes it (12, 0, 0).
    ExpectNear(trs.MultiplyPoint3x4(Vector3::forward), {12, 0, 0});
    ExpectNear(trs.MultiplyVector(Vector3::forward), {2, 0, 0});
    ExpectNear(trs.MultiplyPoint(Vector3::forward), {12, 0, 0});
    EXPECT_EQ(trs.transpose().transpose(), trs);
    EXPECT_EQ(trs.transpose()(0, 3), trs(3, 0));
    ExpectNear(Matrix4x4::Translate({10, 0, 0}) * Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)) *
                   Matrix4x4::Scale({2, 2, 2}),
               trs);
    EXPECT_NEAR(Matrix4x4::Scale({2, 3, 4}).determinant(), 24.0f, 1e-5f);

    // Projections map the near and far planes to depth -1 and 1 (the camera looks down -z).
    const Matrix4x4 proj = Matrix4x4::Perspective(90, 1, 1, 100);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, -1}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, -100}).z, 1.0f, 1e-4f);
    // With a 90 degree field of view the half height at distance 1 is tan 45 = 1, so this point is
    // a corner of the near plane and lands on a corner of the clip cube.
    ExpectNear(proj.MultiplyPoint({1, 1, -1}), {1, 1, -1});
    const Matrix4x4 ortho = Matrix4x4::Ortho(0, 1080, 0, 1920, -1, 1);
    ExpectNear(ortho.MultiplyPoint({1080, 1920, 0}), {1, 1, 0});
}

// --- planes --------------------------------------------------------------------------------------

TEST(Math, PlaneDistances) {
    struct Case {
        const char* name;
        Plane plane;
        Vector3 point;
        float distance;
    };
    // Normals are normalised on construction: (0, 2, 0) through (0, 1, 0) measures y - 1, so y = 3
    // gives 2. A distance passed in is taken as it is: 10 - 4 = 6. For three points the normal
    // follows (b - a) x (c - a), so swapping the last two flips the sign.
    const Case cases[] = {
        {"normal and point", Plane({0, 2, 0}, Vector3{0, 1, 0}), {5, 3, 0}, 2.0f},
        {"below", Plane({0, 2, 0}, Vector3{0, 1, 0}), {0, -1, 7}, -2.0f},
        {"normal and distance", Plane({0, 0, 3}, -4.0f), {1, 1, 10}, 6.0f},
        {"three points", Plane({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), {0, 5, 0}, 5.0f},
        {"three points reversed", Plane({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), {0, 5, 0}, -5.0f},
        {"tilted", Plane({1, 1, 0}, Vector3{1, 0, 0}), {2, 1, 0}, std::sqrt(2.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.plane.GetDistanceToPoint(c.point), c.distance, 1e-5f);
        EXPECT_EQ(c.plane.GetSide(c.point), c.distance > 0);
        EXPECT_NEAR(c.plane.GetDistanceToPoint(c.plane.ClosestPointOnPlane(c.point)), 0.0f, 1e-5f);
    }
}

TEST(Math, FrustumPlanesPointInwardInEngineOrder) {
    const Matrix4x4 proj = Matrix4x4::Perspective(90, 1, 1, 100);
    std::array<Plane, 6> planes;
    engine::GeometryUtility::CalculateFrustumPlanes(proj, planes);
    // This point lies on the view axis between the near plane at 1 and the far plane at 100, so
    // inward normals give a positive distance for all six.
    for (const auto& p : planes) {
        EXPECT_GT(p.GetDistanceToPoint({0, 0, -10}), 0.0f);
        EXPECT_NEAR(p.normal.magnitude(), 1.0f, 1e-5f);
    }
    // At 90 degrees the side planes lean by 45, which makes the normal's x about 0.71, clear of
    // the 0.5 limit.
    EXPECT_GT(planes[0].normal.x, 0.5f);                                   // left
    EXPECT_LT(planes[1].normal.x, -0.5f);                                  // right
    EXPECT_GT(planes[2].normal.y, 0.5f);                                   // bottom
    EXPECT_LT(planes[3].normal.y, -0.5f);                                  // top
    EXPECT_NEAR(planes[4].GetDistanceToPoint({0, 0, -1}), 0.0f, 1e-4f);    // near
    EXPECT_NEAR(planes[5].GetDistanceToPoint({0, 0, -100}), 0.0f, 1e-3f);  // far
    EXPECT_LT(planes[4].GetDistanceToPoint({0, 0, 5}), 0.0f);              // behind the camera
}

}  // namespace
