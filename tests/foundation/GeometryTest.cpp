/*
 * Checks value helpers that need no player: reversing byte order, testing a sphere against a
 * sphere or a box, and extracting six planes from a projection matrix. The sphere tables keep
 * close to the boundary, where touching counts as intersecting.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "foundation/Endian.h"
#include "foundation/GeometryUtilityHelper.h"
#include "foundation/SphereBounds.h"

namespace {

using engine::Vector3;
using LumoFramework::Endian;
using LumoFramework::SphereBounds;

TEST(Endian, ReversesTheByteOrderOfEachWidth) {
    EXPECT_EQ(Endian::ReverseBytes(uint16_t{0x1122}), uint16_t{0x2211});
    EXPECT_EQ(Endian::ReverseBytes(uint32_t{0x11223344}), uint32_t{0x44332211});
    EXPECT_EQ(Endian::ReverseBytes(uint64_t{0x1122334455667788}), uint64_t{0x8877665544332211});
    // The high byte is all ones, which would smear over the other bytes if it were shifted down as
    // a signed value.
    EXPECT_EQ(Endian::ReverseBytes(uint32_t{0xFF000000}), uint32_t{0x000000FF});
    EXPECT_EQ(Endian::ReverseBytes(Endian::ReverseBytes(uint64_t{0x0123456789ABCDEF})),
              uint64_t{0x0123456789ABCDEF});
}

struct SphereCase {
    std::string what;
    SphereBounds a;
    SphereBounds b;
    bool expected;
};

TEST(SphereBounds, IntersectsAnotherSphereWhenTheCentresAreWithinTheRadii) {
    // The distance of the centres is compared with the sum of the radii, equality included: 3
    // against 1 + 2 touches, while 3.01 is apart. For the centres (0, 0, 0) and (1, 1, 1) it is
    // sqrt(3) = 1.732, below 2.
    const std::vector<SphereCase> cases = {
        {"touching", {{0, 0, 0}, 1}, {{3, 0, 0}, 2}, true},
        {"overlapping", {{0, 0, 0}, 1}, {{1, 1, 1}, 1}, true},
        {"apart", {{0, 0, 0}, 1}, {{3.01f, 0, 0}, 2}, false},
        {"one inside the other", {{0, 0, 0}, 5}, {{1, 0, 0}, 0.5f}, true},
        {"same centre, zero radii", {{2, 2, 2}, 0}, {{2, 2, 2}, 0}, true},
    };
    for (const SphereCase& c : cases) {
        EXPECT_EQ(c.a.Intersects(c.b), c.expected) << c.what;
        // The relation has to be symmetric, so swapping the spheres must not change the answer.
        EXPECT_EQ(c.b.Intersects(c.a), c.expected) << c.what << " (reversed)";
    }
}

struct BoxCase {
    std::string what;
    SphereBounds sphere;
    bool expected;
};

TEST(SphereBounds, IntersectsABoxThatHoldsTheCentreOrIsWithinTheRadius) {
    const Vector3 boxMin{0, 0, 0};
    const Vector3 boxMax{2, 2, 2};
    // What counts is the distance from the centre to the nearest point of the box. For (3.5, 1, 1)
    // that point is (2, 1, 1), 1.5 away and beyond the radius 1. For (1, -0.5, 1) it is (1, 0, 1),
    // exactly the radius 0.5 away.
    const std::vector<BoxCase> cases = {
        {"centre inside, zero radius", {{1, 1, 1}, 0}, true},
        {"centre on a face", {{2, 1, 1}, 0}, true},
        {"touching a face", {{3, 1, 1}, 1}, true},
        {"short of a face", {{3.5f, 1, 1}, 1}, false},
        // The nearest point is the corner (2, 2, 2), sqrt(3) = 1.732 away.
        {"reaching a corner", {{3, 3, 3}, 1.74f}, true},
        {"short of a corner", {{3, 3, 3}, 1.7f}, false},
        {"below on one axis", {{1, -0.5f, 1}, 0.5f}, true},
    };
    for (const BoxCase& c : cases) {
        EXPECT_EQ(c.sphere.Intersects(boxMin, boxMax), c.expected) << c.what;
    }
}

TEST(GeometryUtilityHelper, FillsTheCallersPlanesInTheEngineOrder) {
    // A box frustum from -1 to 1 on x and y, near 1 and far 10 along the view direction.
    const engine::Matrix4x4 ortho = engine::Matrix4x4::Ortho(-1, 1, -1, 1, 1, 10);
    std::array<engine::Plane, 6> planes{};
    LumoFramework::GeometryUtilityHelper::ExtractPlanes(planes, ortho);

    // Left, right, bottom, top: inward normals at distance 1.
    EXPECT_EQ(planes[0].normal, Vector3(1, 0, 0));
    EXPECT_EQ(planes[1].normal, Vector3(-1, 0, 0));
    EXPECT_EQ(planes[2].normal, Vector3(0, 1, 0));
    EXPECT_EQ(planes[3].normal, Vector3(0, -1, 0));
    // On the left plane, x = -1, the normal gives -1 and the distance 1 brings the sum to 0;
    // inside, the sum is positive.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(planes[i].distance, 1.0f) << i;
    // A point in the middle of the box is inside every plane; one behind the near plane is not.
    const Vector3 inside{0, 0, -5};
    for (const engine::Plane& p : planes) EXPECT_GT(p.GetDistanceToPoint(inside), 0.0f);
    // Plane 4 is the near one and plane 5 the far one: z = -0.5 lies before the box and z = -11
    // beyond it.
    EXPECT_LT(planes[4].GetDistanceToPoint(Vector3(0, 0, -0.5f)), 0.0f);
    EXPECT_LT(planes[5].GetDistanceToPoint(Vector3(0, 0, -11)), 0.0f);
}

}  // namespace
