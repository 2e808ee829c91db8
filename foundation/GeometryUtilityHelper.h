#pragma once
// Frustum planes into the caller's array, without allocating.

#include <span>

#include "engine/core/Math.h"

namespace LumoFramework {

class GeometryUtilityHelper {
public:
    GeometryUtilityHelper() = delete;

    // The six frustum planes of a world-to-clip matrix (projection times world-to-camera), in
    // the engine's order: left, right, bottom, top, near, far; the normals point inwards.
    static void ExtractPlanes(std::span<engine::Plane, 6> planes,
                              const engine::Matrix4x4& worldToProjectionMatrix) {
        engine::GeometryUtility::CalculateFrustumPlanes(worldToProjectionMatrix, planes);
    }
};

}  // namespace LumoFramework
