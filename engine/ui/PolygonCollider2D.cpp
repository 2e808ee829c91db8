/*
 * Tests points against a set of closed paths and exposes those paths for reading and replacing.
 * OverlapPoint brings the world point into the object's local space, subtracts the offset and
 * combines the even-odd answers of InsidePath for each path. The accessors and the field visitor
 * work on the same path list, so a changed path counts from the next test on.
 */
#include "engine/ui/PolygonCollider2D.h"

#include "engine/core/Transform.h"
#include "engine/templates/FieldVisitor.h"

namespace engine {

namespace {

// Whether `p` lies inside the closed path, by the crossings of a ray towards +x.
bool InsidePath(const PolygonCollider2D::Path& path, Vector2 p) {
    if (path.size() < 3) return false;
    bool inside = false;
    // `j` trails `i` by one and starts at the last vertex, so the closing edge is tested too.
    for (std::size_t i = 0, j = path.size() - 1; i < path.size(); j = i++) {
        const Vector2 a = path[i];
        const Vector2 b = path[j];
        // An edge counts only if its ends lie on different sides of p.y, which also keeps the
        // divisor from being zero. For the square (0,0) to (2,2) and p (1,1), only the edge at x =
        // 2 lies to the right: one crossing, inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace

PolygonCollider2D::Path PolygonCollider2D::points() const {
    return m_Points.m_Paths.empty() ? Path{} : m_Points.m_Paths.front();
}

void PolygonCollider2D::SetPoints(Path points) {
    m_Points.m_Paths.assign(1, std::move(points));
}

PolygonCollider2D::Path PolygonCollider2D::GetPath(std::size_t index) const {
    // An index past the end yields an empty path.
    return index < m_Points.m_Paths.size() ? m_Points.m_Paths[index] : Path{};
}

void PolygonCollider2D::SetPath(std::size_t index, Path points) {
    if (index >= m_Points.m_Paths.size()) m_Points.m_Paths.resize(index + 1);
    m_Points.m_Paths[index] = std::move(points);
}

bool PolygonCollider2D::OverlapPoint(Vector2 worldPoint) const {
    if (!isActiveAndEnabled()) return false;
    const Transform* t = transform();
    // In the collider's plane: the point is taken at the object's own depth.
    const Vector3 local = t->InverseTransformPoint({worldPoint.x, worldPoint.y, t->position().z});
    const Vector2 p(local.x - m_Offset.x, local.y - m_Offset.y);
    bool inside = false;
    // `!=` on two bools flips the result for each path that contains the point, so two nested hits
    // cancel out.
    for (const Path& path : m_Points.m_Paths) inside = inside != InsidePath(path, p);
    return inside;
}

void PolygonCollider2D::Paths::VisitFields(FieldVisitor& visitor) {
    visitor.Field("m_Paths", m_Paths);
}

void PolygonCollider2D::VisitFields(FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_Offset", m_Offset);
    visitor.Field("m_Points", m_Points);
}

bool Physics2D::Simulate(float /*seconds*/) {
    return true;
}

STG_REGISTER_TYPE(engine::PolygonCollider2D, engine::Component, "engine.PolygonCollider2D");

}  // namespace engine
