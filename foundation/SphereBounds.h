#pragma once
// A sphere for coarse intersection tests.

#include "engine/core/Math.h"

namespace LumoFramework {

struct SphereBounds {
    engine::Vector3 Center;
    float Radius = 0.0f;

    constexpr SphereBounds() = default;
    constexpr SphereBounds(const engine::Vector3& center, float radius)
        : Center(center), Radius(radius) {}

    // The centres are at most the sum of the radii apart; touching spheres intersect.
    constexpr bool Intersects(const SphereBounds& other) const {
        const float reach = Radius + other.Radius;
        return (Center - other.Center).sqrMagnitude() <= reach * reach;
    }

    // Against the axis-aligned box from `boxMin` to `boxMax`: the box holds the centre (faces
    // included), or its nearest point is at most the radius away.
    constexpr bool Intersects(const engine::Vector3& boxMin, const engine::Vector3& boxMax) const {
        const engine::Vector3& c = Center;
        if (c.x >= boxMin.x && c.x <= boxMax.x && c.y >= boxMin.y && c.y <= boxMax.y &&
            c.z >= boxMin.z && c.z <= boxMax.z) {
            return true;
        }
        const float sq = AxisGap(c.x, boxMin.x, boxMax.x) + AxisGap(c.y, boxMin.y, boxMax.y) +
                         AxisGap(c.z, boxMin.z, boxMax.z);
        return sq <= Radius * Radius;
    }

private:
    // The squared distance from `c` to the interval [min, max] on one axis.
    static constexpr float AxisGap(float c, float min, float max) {
        if (c < min) return (c - min) * (c - min);
        if (c > max) return (c - max) * (c - max);
        return 0.0f;
    }
};

}  // namespace LumoFramework
