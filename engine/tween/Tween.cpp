/*
 * Plays value changes, pauses and callbacks as a tree of nodes, advanced once per frame. Tween
 * handles share ownership of the nodes with TweenManager, whose RunFrame hands each top-level node
 * its time step through Advance. Play cuts that step into cycles and PlayCycle applies each piece,
 * which for a sequence means calling Play on the children it touches. Endings go through Finish,
 * which sets the state of the whole tree before it runs OnComplete and resolves the completion.
 * Appending a tween hands it to the sequence: the manager no longer plays it by itself.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/CompletionSource.h"
#include "engine/async/detail/AsyncLoop.h"
#include "engine/async/detail/TimeBase.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/detail/Facility.h"

namespace engine {
namespace detail {

// One node type serves all four kinds, so a sequence can hold tweens, pauses, callbacks and other
// sequences alike. A sequence owns its children and a child points back weakly; two owning
// pointers would keep both alive for ever.
struct TweenNode {
    enum class Kind : std::uint8_t { Value, Interval, Callback, Sequence };
    enum class State : std::uint8_t { Playing, Completed, Killed };
    struct Child {
        double position;
        std::shared_ptr<TweenNode> node;
    };

    explicit TweenNode(Kind k) : kind(k), createdFrame(Time::frameCount()) {}

    // From the start to the end of every cycle.
    double Span() const {
        // A zero-length cycle spans nothing whatever the loop count, so even an endless one ends
        // in its first frame. A cycle of 0.5 s with 3 loops spans 1.5 s.
        if (duration <= 0.0) return 0.0;
        return loops < 0 ? std::numeric_limits<double>::infinity() : duration * loops;
    }

    Kind kind;
    double duration = 0.0;  // one cycle
    int loops = 1;          // < 0: endless
    Ease ease = Ease::Linear;
    bool ignoreTimeScale = false;
    // Tells a tween that was given no target from one whose target has been destroyed.
    bool hasTarget = false;
    Ref<Object> target;
    std::function<void()> onComplete;

    // A value tween's: what it changes lives while `subject` does.
    Ref<Object> subject;
    std::function<Vector3()> get;
    std::function<void(const Vector3&)> set;
    Vector3 from;
    Vector3 to;
    bool captured = false;  // `from` has been read

    std::function<void()> callback;  // a callback's
    std::vector<Child> children;     // a sequence's, by position

    bool nested = false;              // appended to a sequence, which controls it
    std::weak_ptr<TweenNode> parent;  // that sequence
    int createdFrame;
    bool started = false;   // has played at least once
    double elapsed = 0.0;   // seconds it has been playing, in its own time
    double position = 0.0;  // how far it has been played
    bool inPlay = false;    // being played right now: Kill(true) waits until it is done
    bool completeAsked = false;
    State state = State::Playing;
    std::optional<CompletionSource<bool>> completion;
};

namespace {

using Node = TweenNode;

// A tween never plays more whole cycles than this in one frame (a tiny cycle in a long frame).
constexpr std::int64_t kMaxWholeCyclesPerFrame = 100;

// One context goes down through a whole play, from the top node to the deepest child, so a lost
// subject or a kill by a callback stops everything that was still to come in that play.
struct PlayContext {
    Node& root;
    bool targetGone = false;
    bool Aborted() const { return targetGone || root.state != Node::State::Playing; }
};

// An exception that left a callback would cut through Play and skip the line that clears inPlay,
// so it ends here in the log.
void RunCallback(const std::function<void()>& callback, const char* what) {
    try {
        callback();
    } catch (...) {
        Log::Error(std::string("Tween ") + what +
                   " failed: " + ExceptionText(std::current_exception()));
    }
}

void Play(Node& node, double a, double b, bool entering, PlayContext& ctx);

// Plays within one cycle, from local time a to b (0 <= a <= b <= duration); `entering`: the cycle
// starts at a, so what stands at a runs.
void PlayCycle(Node& node, double a, double b, bool entering, PlayContext& ctx) {
    switch (node.kind) {
        case Node::Kind::Interval: return;
        case Node::Kind::Callback:
            if (entering) RunCallback(node.callback, "callback");
            return;
        case Node::Kind::Value: {
            // The accessors may hold a bare pointer to the subject, as those of ScaleTo do, so
            // neither may run once it is gone.
            if (!node.subject) {
                ctx.targetGone = true;
                return;
            }
            // Read once and kept for all cycles, so each loop starts from the same value. In a
            // sequence the read waits until time reaches this tween: a second MoveTo of the same
            // transform starts where the first one left it.
            if (!node.captured) {
                node.from = node.get();
                node.captured = true;
            }
            const double progress = node.duration > 0.0 ? b / node.duration : 1.0;
            // At the end the curve is bypassed, so rounding inside it cannot leave the value
            // short.
            const double eased = progress >= 1.0 ? 1.0 : ApplyEase(node.ease, progress);
            // Unclamped because Back and Elastic leave the 0..1 range; a clamped lerp would
            // flatten their overshoot.
            node.set(Vector3::LerpUnclamped(node.from, node.to, static_cast<float>(eased)));
            return;
        }
        case Node::Kind::Sequence:
            for (const Node::Child& child : node.children) {
                const double start = child.position;
                const double span = child.node->Span();
                // Children are stored by rising position, which is what makes stopping at the
                // first one ahead correct.
                if (b < start) break;  // this one and the rest lie ahead
                // A child is entered when this step crosses its start, or stands on it as a cycle
                // begins. With a callback at 0.25, the step from 0.2 to 0.25 runs it and the next
                // one, from 0.25 on, does not.
                const bool childEntering = a < start || (entering && a == start);
                // The entering test matters for zero-length children: their end is also their
                // start, so the second test alone would skip a callback at the very start of a
                // cycle.
                if (!childEntering && a >= start + span) continue;  // played to its end already
                Play(*child.node, std::max(a - start, 0.0), std::min(b - start, span),
                     childEntering, ctx);
                if (ctx.Aborted()) return;
                // Finish runs OnComplete for the node it is given and not for the children, so a
                // child's runs here, each time a cycle of the sequence passes the child's end.
                if (child.node->onComplete && b >= start + span) {
                    RunCallback(child.node->onComplete, "completion callback");
                    if (ctx.Aborted()) return;
                }
            }
            return;
    }
}

// Puts a node back to the start of a cycle, the last-played parts first.
void Rewind(Node& node) {
    // A tween that has not been reached yet has no start value to restore, so it is left alone.
    if (node.kind == Node::Kind::Value && node.captured && node.subject) node.set(node.from);
    // With x going from 0 to 1 and then from 1 to 3, the later tween puts back 1 and the earlier
    // one then puts back 0. In the other order x would be left at 1.
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) Rewind(*it->node);
}

// Plays a node from a to b of its whole span (0 <= a <= b <= span), cycle by cycle.
void Play(Node& node, double a, double b, bool entering, PlayContext& ctx) {
    // Loops mean nothing without a length, and the divisions below need one.
    if (node.duration <= 0.0) {
        if (entering) PlayCycle(node, 0.0, 0.0, true, ctx);
        return;
    }
    const double d = node.duration;
    const std::int64_t firstCycle = static_cast<std::int64_t>(std::floor(a / d));
    // Rounding can push the remainder slightly outside the cycle, and PlayCycle expects it within.
    const double from = std::clamp(a - static_cast<double>(firstCycle) * d, 0.0, d);
    std::int64_t lastCycle;
    double to;
    // With d = 1 and 3 loops, b = 3 would floor to a fourth cycle at 0; this keeps it at the end
    // of the third.
    if (b >= node.Span()) {  // to the very end: the last cycle is played out, not restarted
        lastCycle = node.loops - 1;
        to = d;
    } else {
        lastCycle = static_cast<std::int64_t>(std::floor(b / d));
        to = std::clamp(b - static_cast<double>(lastCycle) * d, 0.0, d);
    }
    if (lastCycle <= firstCycle) {
        PlayCycle(node, from, to, entering, ctx);
        return;
    }
    // With d = 1, a = 0.8 and b = 2.3 in a longer span, this plays 0.8 to 1, the loop plays one
    // whole cycle, and the last call plays 0 to 0.3.
    PlayCycle(node, from, d, entering, ctx);
    // The cap drops cycles from the middle only. The last, partial cycle still plays, so the value
    // ends where the time says, though callbacks in the dropped cycles do not run.
    const std::int64_t whole = std::min(lastCycle - firstCycle - 1, kMaxWholeCyclesPerFrame);
    for (std::int64_t i = 0; i < whole && !ctx.Aborted(); ++i) {
        Rewind(node);
        PlayCycle(node, 0.0, d, true, ctx);
    }
    if (ctx.Aborted()) return;
    Rewind(node);
    PlayCycle(node, 0.0, to, true, ctx);
}

// Gives callers a task to await even when the outcome is already known.
Task<bool> Finished(bool completed) {
    co_return completed;
}

}  // namespace

// ---- The manager --------------------------------------------------------------------------------

class TweenManager {
public:
    static constexpr FrameStage kStage = FrameStage::Tweens;

    // The clocks start at the current time, so the first frame's step does not count the time
    // before the manager existed.
    TweenManager() : m_lastScaled(Now(TimeBase::Scaled)), m_lastUnscaled(Now(TimeBase::Unscaled)) {}
    ~TweenManager() {
        // The list is moved out first, so what Finish sets off cannot change the vector being
        // walked. Tweens still playing end as killed: no OnComplete runs and their completions
        // yield false.
        std::vector<std::shared_ptr<Node>> tweens = std::move(m_tweens);
        for (const auto& tween : tweens) {
            if (tween->state == Node::State::Playing) Finish(*tween, Node::State::Killed);
        }
    }

    static TweenManager* Current(const char* operation) {
        TweenManager* manager = Facility<TweenManager>::Get();
        if (manager == nullptr)
            Log::Error(std::string(operation) + ": no Player runs on this thread");
        return manager;
    }

    void Add(std::shared_ptr<Node> node) { m_tweens.push_back(std::move(node)); }

    void RunFrame() {
        const double scaled = Now(TimeBase::Scaled);
        const double unscaled = Now(TimeBase::Unscaled);
        const double scaledStep = scaled - m_lastScaled;
        const double unscaledStep = unscaled - m_lastUnscaled;
        // Both clocks move on in each frame, whichever one the tweens use, so a tween that
        // switches between them gets one frame's step and no backlog.
        m_lastScaled = scaled;
        m_lastUnscaled = unscaled;
        const int frame = Time::frameCount();
        const std::size_t count = m_tweens.size();  // tweens made now first play next frame
        for (std::size_t i = 0; i < count; ++i) {
            const std::shared_ptr<Node> tween = m_tweens[i];  // callbacks may add tweens
            // The count above holds back tweens made during this loop; the frame number holds back
            // those made earlier in the same frame.
            if (!Playable(*tween) || tween->createdFrame >= frame) continue;
            if (tween->hasTarget && !tween->target) {
                Finish(*tween, Node::State::Killed);
                continue;
            }
            Advance(*tween, tween->ignoreTimeScale ? unscaledStep : scaledStep);
        }
        // Removal waits until after the loop, which walks by index. Nodes that were appended to a
        // sequence leave the list here too, and the sequence keeps them alive.
        std::erase_if(m_tweens, [](const std::shared_ptr<Node>& t) { return !Playable(*t); });
        // Tasks awaiting a completion resume in this stage, not a frame later.
        if (AsyncLoop* loop = AsyncLoop::Current()) loop->DrainReady();
    }

    int Kill(const Object* target, bool complete) {
        if (target == nullptr) return 0;
        // The copy keeps the walk valid when a callback adds a tween; such a new tween is not
        // killed by this call. One that an earlier callback has ended fails the Playable test and
        // is not counted.
        const std::vector<std::shared_ptr<Node>> tweens = m_tweens;  // killing runs callbacks
        int killed = 0;
        for (const auto& tween : tweens) {
            if (!Playable(*tween) || !tween->hasTarget || tween->target.Get() != target) continue;
            Stop(*tween, complete);
            ++killed;
        }
        return killed;
    }

    static bool Playable(const Node& node) {
        return node.state == Node::State::Playing && !node.nested;
    }

    // Needs no manager, so a handle can call it at any time; on a tween that has already ended it
    // does nothing.
    static void Stop(Node& node, bool complete) {
        if (node.state != Node::State::Playing) return;
        if (!complete) {
            Finish(node, Node::State::Killed);
        } else if (node.inPlay) {
            node.completeAsked = true;  // played to its end once the current play returns
        } else {
            CompleteNow(node);
        }
    }

private:
    static void Advance(Node& node, double seconds) {
        node.elapsed += seconds;
        const double span = node.Span();
        // The margin lets a tween end in the frame that comes within kTimeEpsilon of its end,
        // where rounded steps might fall just short and cost another frame. It is not added to
        // `elapsed`, so it does not build up.
        const double to = std::min(node.elapsed + kTimeEpsilon, span);
        const double from = node.position;
        const bool entering = !node.started;
        node.started = true;
        node.position = to;
        PlayContext ctx{node};
        node.inPlay = true;
        Play(node, from, to, entering, ctx);
        node.inPlay = false;
        if (ctx.targetGone) {
            Finish(node, Node::State::Killed);
        } else if (node.state != Node::State::Playing) {
            return;  // killed by one of its callbacks
        } else if (node.completeAsked) {
            CompleteNow(node);
        } else if (to >= span) {
            Finish(node, Node::State::Completed);
        }
    }

    // Plays the rest of the tween (of its current cycle, when endless) and completes it.
    static void CompleteNow(Node& node) {
        // A tween killed in the frame it was made in has not played yet. Entering it here reads
        // its start value and runs callbacks placed at 0.
        const bool entering = !node.started;
        node.started = true;
        // At position 2.3 of an endless tween with 1 s cycles, loops becomes 3, so Span below
        // gives 3 and the play runs from 2.3 to 3. Span must therefore be read after this change,
        // while it is finite.
        if (node.loops < 0 && node.duration > 0.0) {
            // This cycle becomes the last one.
            node.loops = static_cast<int>(std::floor(node.position / node.duration)) + 1;
        }
        const double to = node.Span();
        PlayContext ctx{node};
        node.inPlay = true;
        Play(node, node.position, to, entering, ctx);
        node.inPlay = false;
        node.position = to;
        // A callback may have killed the tween during this play. Finish has then run already, and
        // a second call would set the completion's result twice.
        if (node.state != Node::State::Playing) return;
        Finish(node, ctx.targetGone ? Node::State::Killed : Node::State::Completed);
    }

    // The tweens inside a sequence end with it.
    static void SetState(Node& node, Node::State state) {
        // The children need the state for their own handles: once the sequence is gone, Root stops
        // at the child and WaitForCompletion answers from what is stored here.
        node.state = state;
        for (const Node::Child& child : node.children) SetState(*child.node, state);
    }

    static void Finish(Node& node, Node::State state) {
        // The state changes first, so IsComplete is already true inside OnComplete and a Kill from
        // there has no effect. The completion comes last, so its result is set after OnComplete
        // has done its work.
        SetState(node, state);
        if (state == Node::State::Completed && node.onComplete) {
            RunCallback(node.onComplete, "completion callback");
        }
        if (node.completion) node.completion->SetResult(state == Node::State::Completed);
    }

    std::vector<std::shared_ptr<Node>> m_tweens;
    double m_lastScaled;
    double m_lastUnscaled;
};

}  // namespace detail

using detail::TweenManager;
using Node = detail::TweenNode;

// ---- Tween --------------------------------------------------------------------------------------

namespace {

// The sequence that `node` belongs to at the top, or the node itself (a playing sequence is kept
// by the manager, so the parents of a playing tween are there).
Node& Root(Node& node) {
    Node* at = &node;
    std::shared_ptr<Node> parent;
    while ((parent = at->parent.lock()) != nullptr) at = parent.get();
    return *at;
}

}  // namespace

bool Tween::IsActive() const {
    // A tween inside a sequence stays active until the whole sequence ends, even when its own part
    // is long over.
    return m_node != nullptr && m_node->state == Node::State::Playing;
}

bool Tween::IsComplete() const {
    return m_node != nullptr && m_node->state == Node::State::Completed;
}

double Tween::Duration() const {
    // Loops are not counted, and a sequence's figure grows with each append.
    return m_node != nullptr ? m_node->duration : 0.0;
}

Node* Tween::Controllable(const char* operation) const {
    // An empty handle is refused silently and a nested tween with a log entry. Callers just skip
    // their work on null, which keeps chained calls on an empty handle harmless.
    if (m_node == nullptr) return nullptr;
    if (m_node->nested) {
        Log::Error(std::string("Tween::") + operation +
                   ": the tween belongs to a sequence, which controls it");
        return nullptr;
    }
    return m_node.get();
}

Tween& Tween::SetEase(Ease ease) {
    if (Node* node = Controllable("SetEase")) {
        if (node->kind == Node::Kind::Sequence) {
            Log::Error("Tween::SetEase: a sequence plays its contents linearly; no ease");
        } else {
            node->ease = ease;
        }
    }
    return *this;
}

Tween& Tween::SetLoops(int loops) {
    // Any negative count becomes -1 and 0 becomes 1, so a node never has 0 loops.
    if (Node* node = Controllable("SetLoops")) node->loops = loops < 0 ? -1 : std::max(loops, 1);
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    // Elapsed time is added up frame by frame, so a change during play affects later steps and
    // does not shift the position.
    if (Node* node = Controllable("SetIgnoreTimeScale")) node->ignoreTimeScale = ignore;
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    if (Node* node = Controllable("SetTarget")) {
        node->hasTarget = target != nullptr;
        node->target = Ref<Object>(target);
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    // Works on a tween inside a sequence too, unlike the other settings: PlayCycle looks the
    // callback up each time it passes the tween's end.
    if (m_node != nullptr) m_node->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (Node* node = Controllable("Kill")) TweenManager::Stop(*node, complete);
}

Task<bool> Tween::WaitForCompletion() const {
    if (m_node == nullptr) return detail::Finished(false);
    // For a tween inside a sequence this waits for the outermost sequence, not for the tween's own
    // part.
    Node& root = Root(*m_node);
    if (root.state != Node::State::Playing) {
        return detail::Finished(root.state == Node::State::Completed);
    }
    // Made on the first request and shared by later ones, so a tween that nobody awaits carries no
    // completion.
    if (!root.completion) root.completion.emplace();
    return root.completion->GetTask();
}

// ---- Sequence -----------------------------------------------------------------------------------

Node* Sequence::Buildable(const char* operation) const {
    Node* node = Controllable(operation);
    if (node == nullptr) return nullptr;
    // Children added after the first play could land at times already passed and would then be
    // skipped.
    if (node->started || node->state != Node::State::Playing) {
        Log::Error(std::string("Sequence::") + operation +
                   ": a sequence is built before it first plays");
        return nullptr;
    }
    return node;
}

namespace {

void AppendNode(Node& sequence, std::shared_ptr<Node> child) {
    // The whole span counts, loops included: a 0.5 s tween with 3 loops moves the sequence's end
    // by 1.5 s. It is read before the pointer is moved away.
    const double span = child->Span();
    sequence.children.push_back({sequence.duration, std::move(child)});
    sequence.duration += span;
}

}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
    Node* sequence = Buildable("Append");
    if (sequence == nullptr) return *this;
    const std::shared_ptr<Node>& child = tween.m_node;
    const char* refusal = nullptr;
    if (child == nullptr) {
        refusal = "there is no tween";
    } else if (child.get() == sequence) {
        // Longer rings cannot form either: a sequence inside another is no longer buildable, so
        // nothing can be appended to it.
        refusal = "a sequence cannot hold itself";
    } else if (child->nested) {
        refusal = "the tween is in a sequence already";
    } else if (child->started || child->state != Node::State::Playing) {
        refusal = "the tween has played already";
    } else if (child->loops < 0) {
        refusal = "an endless tween would never let the sequence go on";
    }
    if (refusal != nullptr) {
        Log::Error(std::string("Sequence::Append: ") + refusal + "; not appended");
        return *this;
    }
    // From here Playable is false for the child, so the manager neither advances it nor finds it
    // in Kill. Its time scale setting no longer counts; the top sequence's does.
    child->nested = true;
    child->parent = m_node;
    AppendNode(*sequence, child);
    return *this;
}

Sequence& Sequence::AppendInterval(double seconds) {
    Node* sequence = Buildable("AppendInterval");
    if (sequence == nullptr) return *this;
    // An infinite pause would put everything after it out of reach. Zero is accepted and adds no
    // time.
    if (!std::isfinite(seconds) || seconds < 0.0) {
        Log::Error("Sequence::AppendInterval: " + std::to_string(seconds) +
                   " is not a number of seconds; not appended");
        return *this;
    }
    auto interval = std::make_shared<Node>(Node::Kind::Interval);
    interval->duration = seconds;
    AppendNode(*sequence, std::move(interval));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    Node* sequence = Buildable("AppendCallback");
    if (sequence == nullptr) return *this;
    if (!callback) {
        Log::Error("Sequence::AppendCallback: no callback; not appended");
        return *this;
    }
    // The duration stays 0, so callbacks appended in a row share one position and run in the order
    // they were added.
    auto call = std::make_shared<Node>(Node::Kind::Callback);
    call->callback = std::move(callback);
    AppendNode(*sequence, std::move(call));
    return *this;
}

// ---- Making and killing -------------------------------------------------------------------------

namespace detail {

// Hands out handles on new nodes; the handle's constructor is not public.
struct TweenMaker {
    static Tween Make(std::shared_ptr<Node> node) { return Tween(std::move(node)); }
};

}  // namespace detail

namespace {

// A value tween; `operation` names the caller in refusals.
Tween MakeValueTween(Object* target, std::function<Vector3()> getter,
                     std::function<void(const Vector3&)> setter, const Vector3& endValue,
                     double duration, const char* operation) {
    if (target == nullptr) {
        Log::Error(std::string(operation) + ": nothing to tween");
        return {};
    }
    if (!getter || !setter) {
        Log::Error(std::string(operation) + ": a tween needs a getter and a setter");
        return {};
    }
    TweenManager* manager = TweenManager::Current(operation);
    if (manager == nullptr) return {};
    if (!std::isfinite(duration) || duration < 0.0) {
        Log::Error(std::string(operation) + ": " + std::to_string(duration) +
                   " is not a number of seconds; the tween ends in its first frame");
        // The tween is still made: it jumps to its end value and completes the first time it
        // plays, so callers that wait for it go on.
        duration = 0.0;
    }
    auto node = std::make_shared<Node>(Node::Kind::Value);
    node->duration = duration;
    // Kept apart from `target`, which SetTarget may change or clear; this one goes on guarding the
    // accessors.
    node->subject = Ref<Object>(target);
    node->get = std::move(getter);
    node->set = std::move(setter);
    node->to = endValue;
    node->hasTarget = true;
    node->target = Ref<Object>(target);
    manager->Add(node);
    return detail::TweenMaker::Make(std::move(node));
}

}  // namespace

Tween To(Object* target, std::function<Vector3()> getter,
         std::function<void(const Vector3&)> setter, const Vector3& endValue, double duration) {
    return MakeValueTween(target, std::move(getter), std::move(setter), endValue, duration, "To");
}

Tween To(Object* target, std::function<float()> getter, std::function<void(float)> setter,
         float endValue, double duration) {
    // Must be tested before wrapping: the lambdas below would make non-empty functions even around
    // an empty accessor, and the check in MakeValueTween would pass.
    if (!getter || !setter) return MakeValueTween(target, {}, {}, Vector3::zero, duration, "To");
    // The float travels in x while y and z stay 0, so one kind of value tween serves both types.
    return MakeValueTween(
        target, [get = std::move(getter)] { return Vector3(get(), 0.0f, 0.0f); },
        [set = std::move(setter)](const Vector3& value) { set(value.x); },
        Vector3(endValue, 0.0f, 0.0f), duration, "To");
}

// A null transform is refused before either lambda could run, so the bare capture is not used
// then.
Tween ScaleTo(Transform* target, const Vector3& endValue, double duration) {
    // The accessors run only while the transform lives (the tween stops when it goes).
    return MakeValueTween(
        target, [target] { return target->localScale(); },
        [target](const Vector3& scale) { target->SetLocalScale(scale); }, endValue, duration,
        "ScaleTo");
}

Tween ScaleTo(Transform* target, float endValue, double duration) {
    return ScaleTo(target, Vector3(endValue, endValue, endValue), duration);
}

// Both ends are world positions, so a parent that moves meanwhile does not bend the path.
Tween MoveTo(Transform* target, const Vector3& endValue, double duration) {
    return MakeValueTween(
        target, [target] { return target->position(); },
        [target](const Vector3& position) { target->SetPosition(position); }, endValue, duration,
        "MoveTo");
}

// Both ends are relative to the parent, so the path moves along with it.
Tween LocalMoveTo(Transform* target, const Vector3& endValue, double duration) {
    return MakeValueTween(
        target, [target] { return target->localPosition(); },
        [target](const Vector3& position) { target->SetLocalPosition(position); }, endValue,
        duration, "LocalMoveTo");
}

Sequence NewSequence() {
    TweenManager* manager = TweenManager::Current("NewSequence");
    if (manager == nullptr) return {};
    auto node = std::make_shared<Node>(Node::Kind::Sequence);
    // Registered while still empty. If nothing is appended, it completes the first time it plays.
    manager->Add(node);
    return Sequence(std::move(node));
}

int KillTweens(const Object* target, bool complete) {
    // Asks the facility directly instead of through Current: without a Player there is nothing to
    // kill, which is no error worth logging.
    TweenManager* manager = detail::Facility<TweenManager>::Get();
    return manager != nullptr ? manager->Kill(target, complete) : 0;
}

}  // namespace engine
