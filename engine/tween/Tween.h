#pragma once
// Tweens: values that change over time (a transform's scale or position, any value through a
// getter and a setter), and sequences that line up tweens, pauses and callbacks.
//
//     engine::Tween grow = engine::ScaleTo(panel->transform(), 1.0f,
//     0.25).SetEase(engine::Ease::OutBack); co_await grow.WaitForCompletion();
//
//     engine::Sequence dots = engine::NewSequence();
//     dots.AppendCallback(show0).AppendInterval(0.25).AppendCallback(show1).AppendInterval(0.5);
//     dots.SetLoops(-1);          // for ever; each cycle starts over
//     dots.Kill();                // where it stands: nothing completes
//
// Playing. A tween plays by itself from the frame after it was made, advanced once per frame in
// the Tweens stage (after the tasks, before LateUpdate: Player.h) by that frame's scaled time, or
// unscaled time when it ignores the time scale. Its clock starts at the start of the frame it was
// made in. A value tween reads the value it starts from when it first plays. Loops restart: each
// cycle goes back to the start values and plays again (a count, or -1 for endless; 0 counts as 1).
// A callback placed at a time runs in the first frame that reaches that time (one at the start of a
// sequence in its first frame), in order, and once per cycle. A long frame plays everything it
// passes over, at most 100 whole cycles of one tween per frame.
//
// Ending. A tween completes when it reaches its end: OnComplete runs and WaitForCompletion's task
// yields true. Kill() stops it where it stands: values stay, nothing more runs, the task yields
// false. Kill(true) first plays it to its end (an endless tween, to the end of its current cycle),
// so its callbacks and OnComplete run, and then the task yields true. A tween whose target (the
// object it changes, or the one given to SetTarget) is destroyed stops itself as Kill() does, and
// so does a sequence one of whose tweens loses the object it changes. KillTweens(target) kills
// every playing tween whose target is that object (not the tweens inside a sequence, which belong
// to it).
//
// Sequences. Append, AppendInterval and AppendCallback add at the sequence's current end. A
// sequence can be built only before it first plays (the frame it was made in) and not once it is
// inside another sequence; an appended tween must be new (not yet played, not in a sequence, not
// endless) and from then on belongs to the sequence: it is set up before it is appended (ease,
// loops) and plays, completes and is killed with the sequence. A sequence's time runs linearly:
// it takes no ease.
//
// Exceptions from callbacks are logged; the tween goes on. Handles are cheap to copy and may be
// kept after the tween ended. Main thread only.

#include <functional>
#include <memory>

#include "engine/async/Task.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace engine {

class Object;
class Transform;

namespace detail {
struct TweenNode;
class TweenManager;
struct TweenMaker;
}  // namespace detail

class Tween {
public:
    // No tween: every operation does nothing, WaitForCompletion yields false.
    Tween() = default;

    bool valid() const { return m_node != nullptr; }
    // True until the tween completed, was killed or stopped itself.
    bool IsActive() const;
    // True once it has completed (reached its end, or Kill(true)).
    bool IsComplete() const;
    // One cycle, in seconds.
    double Duration() const;

    // ---- Settings (chainable) -----------------------------------------------------------------
    // The shape of a value tween's progress; Linear by default. Refused for a sequence.
    Tween& SetEase(Ease ease);
    // The number of cycles, or -1 for endless; 1 by default.
    Tween& SetLoops(int loops);
    // Plays in unscaled time, unaffected by the time scale.
    Tween& SetIgnoreTimeScale(bool ignore = true);
    // The object that KillTweens finds the tween by, and whose destruction stops it; none clears
    // it. A value tween's target is the object it changes.
    Tween& SetTarget(Object* target);
    Tween& OnComplete(std::function<void()> callback);

    // ---- Ending -------------------------------------------------------------------------------
    void Kill(bool complete = false);
    // True when the tween completes, false when it is killed or stops itself first.
    Task<bool> WaitForCompletion() const;

protected:
    explicit Tween(std::shared_ptr<detail::TweenNode> node) : m_node(std::move(node)) {}
    // The node the settings and the ending apply to; none (logged) for a tween inside a sequence.
    detail::TweenNode* Controllable(const char* operation) const;

    std::shared_ptr<detail::TweenNode> m_node;

private:
    friend class Sequence;
    friend struct detail::TweenMaker;
};

class Sequence : public Tween {
public:
    Sequence() = default;

    Sequence& Append(const Tween& tween);
    Sequence& AppendInterval(double seconds);
    Sequence& AppendCallback(std::function<void()> callback);

private:
    friend Sequence NewSequence();
    explicit Sequence(std::shared_ptr<detail::TweenNode> node) : Tween(std::move(node)) {}
    // The node when it may still be built, else none (logged).
    detail::TweenNode* Buildable(const char* operation) const;
};

// A tween of a value of `target` from what `getter` reads when the tween first plays to
// `endValue` over `duration` seconds (0: in its first frame), written through `setter`. The
// accessors run only while `target` lives: its destruction stops the tween, and `target` is what
// KillTweens finds it by. None, with a logged error, without a target, an accessor or a Player.
// UI libraries build their own tweens on these (engine/ui's canvas-group fade).
Tween To(Object* target, std::function<Vector3()> getter,
         std::function<void(const Vector3&)> setter, const Vector3& endValue, double duration);
Tween To(Object* target, std::function<float()> getter, std::function<void(float)> setter,
         float endValue, double duration);

// Tweens of a transform's local scale, world position and local position. The transform is the
// target.
Tween ScaleTo(Transform* target, const Vector3& endValue, double duration);
Tween ScaleTo(Transform* target, float endValue, double duration);
Tween MoveTo(Transform* target, const Vector3& endValue, double duration);
Tween LocalMoveTo(Transform* target, const Vector3& endValue, double duration);

// An empty sequence to build. None, with a logged error, without a Player.
Sequence NewSequence();

// Kills every playing tween whose target is `target`; yields how many.
int KillTweens(const Object* target, bool complete = false);

}  // namespace engine
