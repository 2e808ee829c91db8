#pragma once
// TestPointer: a finger on the screen for tests, driving the current event system
// (EventSystem.h), and Input, what the engine knows of the pointer.
//
// Each call takes effect at once: the events it causes are delivered before it returns. Without
// an event system the pointer still moves (Input follows it) and nothing is delivered.
//
//     engine::TestPointer finger;
//     finger.Press({540, 960});      // enter and pointer-down under the point
//     player.AdvanceSeconds(1.0);    // held
//     finger.MoveTo({600, 960});     // may begin a drag
//     finger.Release();              // pointer-up, click, end of the drag, exit
//
// Main thread only; one Player's pointer state (the last pointer moved) is what Input reports.

#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class TestPointer {
public:
    TestPointer() = default;
    TestPointer(const TestPointer&) = delete;
    TestPointer& operator=(const TestPointer&) = delete;
    // A finger still down is released (its events are delivered).
    ~TestPointer();

    // Moves to `position` and presses there; a pointer already down is released first.
    void Press(Vector2 position);
    // Moves; while pressed, enters and exits objects and drags.
    void MoveTo(Vector2 position);
    // Lifts the finger where it is; nothing when it is not down.
    void Release();
    // A press and a release at `position`.
    void Click(Vector2 position);

    bool pressed() const { return m_pressed; }
    Vector2 position() const { return m_data.position; }
    // The record its events are delivered with.
    PointerEventData& eventData() { return m_data; }

private:
    void Raycast();
    void EnterAndExit(SceneObject* entered);

    PointerEventData m_data;
    bool m_pressed = false;
};

namespace Input {
// The pointer's last position in screen pixels (z 0); (0, 0, 0) until a pointer moved.
Vector3 mousePosition();
// Whether the pointer is down; only button 0 (the finger) can be.
bool GetMouseButton(int button);
// 1 while a finger is down, else 0.
int touchCount();
}  // namespace Input

}  // namespace engine
