/*
 * Moves components through their stages and runs their hooks, logging what a hook throws so that
 * the walk goes on. Activation, enabling and adding a component meet in BringUp and Disable;
 * Enable queues a component due its Start in the World's pendingStarts, RunStarts lists it for the
 * phases, and RunPhase calls it from there. A hook may destroy, move or disable what is being
 * walked, so walks outside the phase lists hold handles and resolve each one just before use. The
 * stage changes before the matching hook runs, so nested calls see the new state.
 */
#include "engine/core/detail/LifeCycle.h"

#include <cassert>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/detail/World.h"

namespace engine::detail {
namespace {

std::vector<ObjectHandle>& SnapshotStack() {
    // One vector per thread serves nested snapshots as a stack: each owns the range from its
    // m_begin, and the newest sits at the end.
    thread_local std::vector<ObjectHandle> stack;
    return stack;
}

std::string_view HookName(LifeCycle::Hook hook) {
    switch (hook) {
        case LifeCycle::Hook::Awake: return "Awake";
        case LifeCycle::Hook::OnEnable: return "OnEnable";
        case LifeCycle::Hook::Start: return "Start";
        case LifeCycle::Hook::Update: return "Update";
        case LifeCycle::Hook::LateUpdate: return "LateUpdate";
        case LifeCycle::Hook::FixedUpdate: return "FixedUpdate";
        case LifeCycle::Hook::OnDisable: return "OnDisable";
        case LifeCycle::Hook::OnDestroy: return "OnDestroy";
        case LifeCycle::Hook::OnApplicationQuit: return "OnApplicationQuit";
        case LifeCycle::Hook::OnParentChanged: return "OnParentChanged";
        case LifeCycle::Hook::OnChildrenChanged: return "OnChildrenChanged";
        case LifeCycle::Hook::OnRectDimensionsChanged: return "OnRectDimensionsChanged";
        case LifeCycle::Hook::OnCanvasHierarchyChanged: return "OnCanvasHierarchyChanged";
        case LifeCycle::Hook::OnScreenChanged: return "OnScreenChanged";
    }
    return "a hook";
}

// Indexed by the number of a Phase, as are World::phases, m_phaseSlot and kPhaseHook, so the order
// here must stay in step with them.
constexpr LifeCycle::Hook kPhaseHooks[kPhaseCount] = {
    LifeCycle::Hook::Update, LifeCycle::Hook::LateUpdate, LifeCycle::Hook::FixedUpdate};

using Stage = ComponentStage;

// The moves of LifeCycle's table (detail/LifeCycle.h), as a matrix: kMoves[from][to].
constexpr std::size_t kStageCount = 7;
// clang-format off
constexpr bool kMoves[kStageCount][kStageCount] = {
    //               New    Awoken Enabled Started Disabled Dying Dead
    /* New */       {false, true,  false,  false,  false,   true, true },
    /* Awoken */    {false, false, true,   false,  false,   true, true },
    /* Enabled */   {false, true,  false,  true,   false,   true, false},
    /* Started */   {false, false, false,  false,  true,    true, false},
    /* Disabled */  {false, false, false,  true,   false,   true, true },
    /* Dying */     {false, false, false,  false,  false,   false, true},
    /* Dead */      {false, false, false,  false,  false,   false, false},
};
// clang-format on

bool ShouldBeActive(const SceneObject& object, const SceneObject* parent, const Scene* scene,
                    bool dying) {
    // A child reads its parent's stored flag and does not climb further, so the parent must be
    // refreshed first. An object with neither parent nor scene is inactive even when activeSelf()
    // is true.
    return object.activeSelf() && !dying &&
           (parent != nullptr ? parent->activeInHierarchy() : scene != nullptr);
}

}  // namespace

// ---- HandleSnapshot ---------------------------------------------------------------------------

HandleSnapshot::HandleSnapshot() : m_stack(SnapshotStack()), m_begin(m_stack.size()) {}

HandleSnapshot::~HandleSnapshot() {
    // Snapshots must end in the reverse order of their creation, since this cuts off whatever lies
    // above m_begin. The capacity stays, so later walks can reuse it.
    m_stack.resize(m_begin);
}

void HandleSnapshot::Add(ObjectHandle handle) {
    // Adding to an older snapshot would interleave with a newer one.
    if (m_begin + m_count != m_stack.size()) std::terminate();
    m_stack.push_back(handle);
    ++m_count;
}

std::size_t HandleSnapshot::size() const {
    return m_count;
}

Object* HandleSnapshot::Get(std::size_t i) const {
    // Indexes the vector anew on each call, because a nested snapshot may have grown and moved it.
    // The result is null once the object is gone, so callers test it after any hook.
    return ResolveHandle(m_stack[m_begin + i]);
}

// ---- Exceptions -------------------------------------------------------------------------------

void LogComponentException(ObjectHandle handle, const TypeInfo* type, std::string_view where,
                           std::string_view message) {
    // The hook that threw may also have destroyed its component, so the name comes from the handle
    // if it still resolves, then from the type, then from a fixed text. A result reads: Exception
    // in Update of Mover on "Crate": bad index.
    auto* component = static_cast<Component*>(ResolveHandle(handle));
    const std::string typeName =
        component ? component->TypeName() : (type ? type->name() : std::string("a component"));
    const std::string objectName = component ? component->name() : std::string("(destroyed)");
    std::string text = "Exception in ";
    text.append(where).append(" of ").append(typeName).append(" on \"").append(objectName);
    text.append("\": ").append(message);
    Log::Write(LogLevel::Error, text, objectName);
}

void LifeCycle::MoveTo(Component& c, Stage stage) {
    // The check vanishes when NDEBUG is defined, and the assignment then happens regardless.
    // Moving to the current stage also fails it, as the table's diagonal is all false.
    assert(kMoves[static_cast<std::size_t>(c.m_stage)][static_cast<std::size_t>(stage)] &&
           "a component stage move outside the life cycle's table");
    c.m_stage = stage;
}

void LifeCycle::Call(Component& c, Hook hook) noexcept {
    // Taken before the hook runs, because c may no longer exist when a handler below needs them.
    const ObjectHandle handle = c.handle();
    const TypeInfo* type = c.m_type;
    try {
        switch (hook) {
            case Hook::Awake: c.Awake(); break;
            case Hook::OnEnable: c.OnEnable(); break;
            case Hook::Start: c.Start(); break;
            case Hook::Update: c.Update(); break;
            case Hook::LateUpdate: c.LateUpdate(); break;
            case Hook::FixedUpdate: c.FixedUpdate(); break;
            case Hook::OnDisable: c.OnDisable(); break;
            case Hook::OnDestroy: c.OnDestroy(); break;
            case Hook::OnApplicationQuit: c.OnApplicationQuit(); break;
            case Hook::OnParentChanged: c.OnParentChanged(); break;
            case Hook::OnChildrenChanged: c.OnChildrenChanged(); break;
            case Hook::OnRectDimensionsChanged: c.OnRectDimensionsChanged(); break;
            case Hook::OnCanvasHierarchyChanged: c.OnCanvasHierarchyChanged(); break;
            case Hook::OnScreenChanged: c.OnScreenChanged(); break;
        }
    } catch (const std::exception& e) {
        LogComponentException(handle, type, HookName(hook), e.what());
    } catch (...) {
        LogComponentException(handle, type, HookName(hook), "unknown exception");
    }
}

// ---- Activation -------------------------------------------------------------------------------

void LifeCycle::RefreshActivation(SceneObject& o) {
    // The new flag is stored before any hook or child is visited: children compute theirs from it,
    // and a nested refresh compares against it. Say the object holds A and B and is being
    // activated, and A's OnEnable deactivates it: the nested refresh disables A, and this walk
    // stops before B gets its Awake.
    const bool want = ShouldBeActive(o, o.m_parent, o.m_scene, o.m_dying);
    if (want == o.m_activeInHierarchy) return;
    o.m_activeInHierarchy = want;
    const Ref<SceneObject> self(&o);
    // A hook below may change the state again; the nested refresh then does the rest.
    auto stillWanted = [&] { return self.Get() != nullptr && o.m_activeInHierarchy == want; };

    HandleSnapshot components;
    for (const auto& c : o.m_components) components.Add(c->handle());
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (!stillWanted()) return;
        auto* c = static_cast<Component*>(components.Get(i));
        // An earlier hook may have removed this component or begun its destruction.
        if (c == nullptr || c->m_owner != &o || IsDying(*c)) continue;
        if (want) {
            BringUp(*c);
        } else {
            Disable(*c);
        }
    }

    // Taken after the component hooks, so children they attached are included; one that already
    // has the right state returns at once from its own refresh.
    HandleSnapshot children;
    for (const auto& child : o.m_children) children.Add(child->handle());
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!stillWanted()) return;
        auto* child = static_cast<SceneObject*>(children.Get(i));
        if (child != nullptr && child->m_parent == &o) RefreshActivation(*child);
    }
}

void LifeCycle::ComponentAdded(Component& c) {
    // On an inactive object the component stays New until RefreshActivation reaches it.
    if (c.m_owner->m_activeInHierarchy) BringUp(c);
}

void LifeCycle::SetEnabled(Component& c, bool enabled) {
    if (c.m_enabled == enabled) return;
    // Stored even while the object is inactive, since BringUp reads it when the object comes
    // alive.
    c.m_enabled = enabled;
    if (IsDying(c) || !c.m_owner->m_activeInHierarchy) return;
    if (enabled) {
        BringUp(c);
    } else {
        Disable(c);
    }
}

void LifeCycle::BringUp(Component& c) {
    if (c.m_stage == Stage::New) {
        MoveTo(c, Stage::Awoken);
        const Ref<Component> self(&c);
        Call(c, Hook::Awake);
        // Awake may have destroyed the component or deactivated its object. The order of the tests
        // matters: c can be read only once self is known to be alive.
        if (!self || IsDying(c) || !c.m_owner->m_activeInHierarchy) return;
    }
    // The stage test also covers an Awake that enabled its own component: the nested call has
    // already left it Enabled, and OnEnable is not run a second time.
    if (c.m_enabled && (c.m_stage == Stage::Awoken || c.m_stage == Stage::Disabled)) Enable(c);
}

void LifeCycle::Enable(Component& c) {
    World* world = World::Of(c.m_owner->m_scene);
    // Without a world the stage is left alone, so a later BringUp can try again.
    if (world == nullptr) return;
    // Awoken means Start is still due, Disabled that it has run. A first enabling therefore goes
    // to Enabled and the start queue, while a later one goes to Started and directly into the
    // phase lists.
    MoveTo(c, c.m_stage == Stage::Awoken ? Stage::Enabled : Stage::Started);
    c.m_world = world;
    const Ref<Component> self(&c);
    Call(c, Hook::OnEnable);
    if (!self) return;
    // The stage is read again because OnEnable may have disabled the component. The queued flag
    // keeps it to one entry when it is disabled and enabled again before RunStarts.
    if (c.m_stage == Stage::Enabled) {
        if (!c.m_startQueued) {
            c.m_startQueued = true;
            world->pendingStarts.push_back(c.handle());
        }
    } else if (c.m_stage == Stage::Started) {
        AddToPhases(c);
    }
}

void LifeCycle::Disable(Component& c) {
    if (!IsEnabled(c)) return;
    // A component disabled before its Start returns to Awoken, so Start remains due at the next
    // enabling. It leaves the phase lists before OnDisable runs.
    MoveTo(c, c.m_stage == Stage::Enabled ? Stage::Awoken : Stage::Disabled);
    RemoveFromPhases(c);
    Call(c, Hook::OnDisable);
}

void LifeCycle::AddToPhases(Component& c) {
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
        // Lists the component only for the phases its m_hooks mask names. A slot of zero or more
        // means it is already listed, which happens when Start disables and enables its own
        // component before RunStarts gets here.
        if ((c.m_hooks & kPhaseHook[p]) == 0 || c.m_phaseSlot[p] >= 0) continue;
        PhaseList& list = c.m_world->phases[p];
        c.m_phaseSlot[p] = static_cast<std::int32_t>(list.entries.size());
        list.entries.push_back(&c);
    }
}

void LifeCycle::RemoveFromPhases(Component& c) {
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
        if (c.m_phaseSlot[p] < 0) continue;
        PhaseList& list = c.m_world->phases[p];
        // The entry is blanked, not erased: RunPhase may be walking this list, and erasing would
        // shift the slots stored in the components after it. RunPhase closes the holes when its
        // pass ends.
        list.entries[static_cast<std::size_t>(c.m_phaseSlot[p])] = nullptr;
        ++list.holes;
        c.m_phaseSlot[p] = -1;
    }
}

// ---- Destruction ------------------------------------------------------------------------------

void LifeCycle::QueueDestroy(World& world, Object& object) {
    // A handle can wait here while its object is destroyed by other means, or be queued twice;
    // DestroyQueued finds nothing behind it the second time.
    world.destroyQueue.push_back(object.handle());
}

void LifeCycle::CollectSubtree(SceneObject& o, HandleSnapshot& objects) {
    // Parent before children, which gives OnDisable and OnDestroy their order from the top down.
    objects.Add(o.handle());
    for (const auto& child : o.m_children) CollectSubtree(*child, objects);
}

void LifeCycle::CollectComponents(SceneObject& o, HandleSnapshot& components) {
    for (const auto& c : o.m_components) components.Add(c->handle());
}

void LifeCycle::DestroyObject(SceneObject& o) {
    if (o.m_dying) return;
    const Ref<SceneObject> self(&o);

    HandleSnapshot objects;
    CollectSubtree(o, objects);
    HandleSnapshot components;
    // The whole subtree is marked before the first hook runs, so a hook that destroys a descendant
    // returns at once from the m_dying test, and one that enables a component brings nothing up.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto* each = static_cast<SceneObject*>(objects.Get(i));
        each->m_dying = true;
        each->m_activeInHierarchy = false;
        CollectComponents(*each, components);
    }
    // All OnDisable calls come before the first OnDestroy. This pass also takes components out of
    // Enabled and Started, from which the table allows no move to Dead.
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (auto* c = static_cast<Component*>(components.Get(i))) Disable(*c);
    }
    for (std::size_t i = 0; i < components.size(); ++i) {
        auto* c = static_cast<Component*>(components.Get(i));
        // An OnDisable above may have destroyed single components already, leaving them gone or
        // Dead.
        if (c == nullptr || c->m_stage == Stage::Dead) continue;
        const bool awoken = c->m_stage != Stage::New;
        MoveTo(*c, Stage::Dead);
        if (awoken) Call(*c, Hook::OnDestroy);
    }
    // A hook may have destroyed an ancestor, and this object with it.
    if (!self) return;

    // The parent is noted before Unlink takes the object out of the tree, and told only after the
    // subtree is deleted, so its OnChildrenChanged sees the children that remain.
    const Ref<SceneObject> parent(o.m_parent);
    o.Unlink().reset();
    if (SceneObject* told = parent.Get(); told != nullptr && !told->m_dying) {
        Notify(*told, Hook::OnChildrenChanged);
    }
}

void LifeCycle::DestroyComponent(Component& c) {
    if (IsDying(c)) return;
    // Both answers are read from the stage, which the move to Dying overwrites.
    const bool wasEnabled = IsEnabled(c);
    const bool awoken = c.m_stage != Stage::New;
    MoveTo(c, Stage::Dying);
    const Ref<Component> self(&c);
    if (wasEnabled) {
        RemoveFromPhases(c);
        Call(c, Hook::OnDisable);
    }
    // Its OnDisable may have destroyed its object, which ran its OnDestroy.
    if (self && c.m_stage == Stage::Dying) {
        MoveTo(c, Stage::Dead);
        if (awoken) Call(c, Hook::OnDestroy);
    }
    if (!self) return;
    auto& list = c.m_owner->m_components;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &c) {
            // Ownership is moved out first, so the component's destructor runs when this local
            // goes out of scope, after the list has closed the gap.
            std::unique_ptr<Component> owned = std::move(*it);
            list.erase(it);
            return;
        }
    }
}

void LifeCycle::DestroyQueued(World& world) {
    // Hooks run here may queue more; they go in the same pass.
    for (std::size_t i = 0; i < world.destroyQueue.size(); ++i) {
        // Null for something destroyed since it was queued; both casts then give null and the
        // entry is skipped.
        Object* object = ResolveHandle(world.destroyQueue[i]);
        if (auto* o = dynamic_cast<SceneObject*>(object)) {
            DestroyObject(*o);
        } else if (auto* c = dynamic_cast<Component*>(object)) {
            DestroyComponent(*c);
        }
    }
    world.destroyQueue.clear();
}

void LifeCycle::DestroyAllIn(Scene& scene) {
    // OnDestroy hooks may create objects in the scene being emptied; a few rounds take those too.
    constexpr int kRounds = 8;
    // Normally one round empties the scene. If an OnDestroy leaves a new root behind each time,
    // eight rounds run and the last root is dropped below with an error logged.
    for (int round = 0; round < kRounds && !scene.m_roots.empty(); ++round) {
        HandleSnapshot roots;
        for (const auto& root : scene.m_roots) roots.Add(root->handle());
        for (std::size_t i = 0; i < roots.size(); ++i) {
            if (auto* root = static_cast<SceneObject*>(roots.Get(i))) DestroyObject(*root);
        }
    }
    if (!scene.m_roots.empty()) {
        Log::Error("Scene \"" + scene.name() +
                   "\": objects kept appearing while it was emptied; the rest go without hooks");
        scene.m_roots.clear();
    }
}

// ---- Frame ------------------------------------------------------------------------------------

void LifeCycle::RunStarts(World& world) {
    // The size is read anew on each turn, so a component enabled by another's Start is started in
    // this same pass.
    for (std::size_t i = 0; i < world.pendingStarts.size(); ++i) {
        auto* c = static_cast<Component*>(ResolveHandle(world.pendingStarts[i]));
        if (c == nullptr) continue;
        c->m_startQueued = false;
        // Disabled or destroyed while waiting. The flag was cleared just above, so enabling it
        // later queues it again.
        if (c->m_stage != Stage::Enabled) continue;
        MoveTo(*c, Stage::Started);
        const Ref<Component> self(c);
        Call(*c, Hook::Start);
        // Listing comes after Start, so no phase hook can run before it.
        if (self && c->m_stage == Stage::Started) AddToPhases(*c);
    }
    world.pendingStarts.clear();
}

void LifeCycle::RunPhase(World& world, Phase phase) {
    const auto p = static_cast<std::size_t>(phase);
    PhaseList& list = world.phases[p];
    // Components listed during the pass wait for the next one.
    const std::size_t count = list.entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A null entry was removed earlier, perhaps in this pass. A component that disables and
        // enables itself here gets a new slot past count and is next called in the following pass.
        if (Component* c = list.entries[i]) Call(*c, kPhaseHooks[p]);
    }
    if (list.holes == 0) return;
    // Closes the holes while keeping the order, and rewrites the slots to match: from A, null, B
    // the entry B moves from slot 2 to 1 and two entries remain.
    std::size_t kept = 0;
    for (Component* c : list.entries) {
        if (c == nullptr) continue;
        c->m_phaseSlot[p] = static_cast<std::int32_t>(kept);
        list.entries[kept++] = c;
    }
    list.entries.resize(kept);
    list.holes = 0;
}

void LifeCycle::DeliverQuit(World& world) {
    // Both scenes are collected before the first hook runs, so objects created by a quit hook are
    // not told.
    HandleSnapshot objects;
    for (Scene* scene : {world.activeScene.get(), world.persistentScene.get()}) {
        if (scene == nullptr) continue;
        for (const auto& root : scene->m_roots) CollectSubtree(*root, objects);
    }
    HandleSnapshot components;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (auto* o = static_cast<SceneObject*>(objects.Get(i))) CollectComponents(*o, components);
    }
    for (std::size_t i = 0; i < components.size(); ++i) {
        auto* c = static_cast<Component*>(components.Get(i));
        if (c != nullptr && !IsDying(*c)) Call(*c, Hook::OnApplicationQuit);
    }
}

// ---- Structural notifications -----------------------------------------------------------------

void LifeCycle::CollectActiveTree(SceneObject& o, HandleSnapshot& objects) {
    if (!o.m_activeInHierarchy) return;  // nothing below an inactive object is active either
    objects.Add(o.handle());
    for (const auto& child : o.m_children) CollectActiveTree(*child, objects);
}

void LifeCycle::Notify(SceneObject& o, Hook hook) {
    if (!o.m_activeInHierarchy) return;
    HandleSnapshot components;
    CollectComponents(o, components);
    for (std::size_t i = 0; i < components.size(); ++i) {
        auto* c = static_cast<Component*>(components.Get(i));
        // If a hook deletes o, its remaining handles resolve to null, and o itself is used only as
        // an address to compare.
        if (c != nullptr && c->m_owner == &o && IsEnabled(*c)) Call(*c, hook);
    }
}

void LifeCycle::NotifyObjects(const HandleSnapshot& objects, const SceneObject* root, Hook hook) {
    // A hook may delete the root, so its handle is taken now and resolved again before each
    // object; the pointer itself is then only compared with null.
    const ObjectHandle rootHandle = root != nullptr ? root->handle() : ObjectHandle{};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto* o = static_cast<SceneObject*>(objects.Get(i));
        if (o == nullptr) continue;
        if (root != nullptr) {
            const auto* top = static_cast<SceneObject*>(ResolveHandle(rootHandle));
            if (top == nullptr) return;                                  // the whole tree is gone
            if (!o->transform()->IsChildOf(top->transform())) continue;  // moved out meanwhile
        }
        Notify(*o, hook);
    }
}

void LifeCycle::NotifyTree(SceneObject& o, Hook hook) {
    HandleSnapshot objects;
    CollectActiveTree(o, objects);
    NotifyObjects(objects, &o, hook);
}

void LifeCycle::NotifyAll(World& world, Hook hook) {
    HandleSnapshot objects;
    for (Scene* scene : {world.activeScene.get(), world.persistentScene.get()}) {
        if (scene == nullptr) continue;
        for (const auto& root : scene->m_roots) CollectActiveTree(*root, objects);
    }
    // No root is passed, since the objects come from several trees and there is none they could
    // have been moved out of.
    NotifyObjects(objects, nullptr, hook);
}

void LifeCycle::Moved(SceneObject& o, SceneObject* oldParent, const Rect* oldRect) {
    // The hooks below may delete or move any of the three, so both parents are fixed here and o is
    // touched only while self holds.
    const Ref<SceneObject> self(&o);
    const Ref<SceneObject> from(oldParent);
    const Ref<SceneObject> to(o.m_parent);
    NotifyTree(o, Hook::OnParentChanged);
    if (self && oldRect != nullptr) {
        if (auto* rect = dynamic_cast<RectTransform*>(o.transform())) {
            RectChanged(*rect, *oldRect, rect->rect());
        }
    }
    if (self) NotifyTree(o, Hook::OnCanvasHierarchyChanged);
    if (SceneObject* parent = from.Get()) Notify(*parent, Hook::OnChildrenChanged);
    if (SceneObject* parent = to.Get()) Notify(*parent, Hook::OnChildrenChanged);
}

void LifeCycle::RectChanged(RectTransform& rect, const Rect& oldRect, const Rect& newRect) {
    SceneObject& o = *rect.sceneObject();
    // Equal rectangles end the descent here, so nothing further down is told either.
    if (oldRect == newRect || !o.m_activeInHierarchy) return;
    const Ref<SceneObject> self(&o);
    Notify(o, Hook::OnRectDimensionsChanged);
    if (!self) return;
    // The children's rectangles follow from this one's: each tells its own change.
    HandleSnapshot children;
    for (const auto& child : o.m_children) children.Add(child->handle());
    for (std::size_t i = 0; i < children.size(); ++i) {
        auto* child = static_cast<SceneObject*>(children.Get(i));
        if (child == nullptr || child->m_parent != &o || !self) continue;
        if (auto* childRect = dynamic_cast<RectTransform*>(child->transform())) {
            // RectIn works out the child's rectangle inside the old and the new parent rectangle,
            // so the old one need not have been stored. A child without a RectTransform is passed
            // over together with everything below it.
            RectChanged(*childRect, childRect->RectIn(oldRect), childRect->RectIn(newRect));
        }
    }
}

}  // namespace engine::detail
