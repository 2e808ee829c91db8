#pragma once
// PolygonCollider2D: a shape of one or more closed paths in its object's x-y plane, for point
// tests, and Physics2D, the 2D physics as far as point tests need it.
//
// A point is inside when it lies inside an odd number of the paths (a path inside another cuts a
// hole), in the object's local space after the offset is taken away; the shape follows its
// object's position, rotation and scale at once, so stepping the physics changes nothing here. A
// collider that is disabled, on an inactive object, or with a path of fewer than three points
// (that path counts for nothing) contains nothing there. Main thread only.

#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class PolygonCollider2D : public Component {
public:
    using Path = std::vector<Vector2>;

    Vector2 offset() const { return m_Offset; }
    void SetOffset(Vector2 offset) { m_Offset = offset; }
    // The first path; setting it leaves only that path.
    Path points() const;
    void SetPoints(Path points);
    std::size_t pathCount() const { return m_Points.m_Paths.size(); }
    Path GetPath(std::size_t index) const;
    // Sets path `index`, adding empty paths up to it.
    void SetPath(std::size_t index, Path points);

    // Whether the world point (its x and y, in the collider's plane) lies inside the shape.
    bool OverlapPoint(Vector2 worldPoint) const;

    void VisitFields(FieldVisitor& visitor) override;

private:
    // Stored as the engine stores it: an object holding the list of paths.
    struct Paths {
        std::vector<Path> m_Paths;
        void VisitFields(FieldVisitor& visitor);
    };

    Vector2 m_Offset;
    Paths m_Points;
};

namespace Physics2D {
// Steps the 2D physics by `seconds`; shapes here follow their transforms already, so this only
// says that the step was taken.
bool Simulate(float seconds);
}  // namespace Physics2D

}  // namespace engine
