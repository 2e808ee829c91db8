/*
 * Builds, searches and takes apart the tree of scene objects. An object owns its components and
 * children, and a scene owns its roots; `m_parent` and `m_scene` point back and must change
 * together with the owning list. Created and attached objects pass through `Place`, which links
 * them first and activates them after. Activation can end with the object destroyed, so it is
 * resolved again through a Ref before being returned. LifeCycle carries out activation,
 * notification and destruction, while the searches at the end walk the tree with a matcher and a
 * sink.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/detail/LifeCycle.h"
#include "engine/core/detail/World.h"

namespace engine {

using detail::LifeCycle;

// The transform is pushed first and so takes slot 0, where `transform()` expects it. It is wired
// by hand with no hooks and does not go through `Adopt`, so `ComponentAdded` is not called for it.
SceneObject::SceneObject(std::string name, bool withRectTransform) : Object(std::move(name)) {
    std::unique_ptr<Transform> transform;
    if (withRectTransform) {
        transform = std::make_unique<RectTransform>();
    } else {
        transform = std::make_unique<Transform>();
    }
    transform->m_owner = this;
    transform->m_type = transform->Object::GetType();
    transform->m_hooks = detail::kNoHooks;
    m_components.push_back(std::move(transform));
}

SceneObject::~SceneObject() {
    // Children first, so that nothing below outlives the components it may point at.
    m_children.clear();
    m_components.clear();
}

// ---- Creating ---------------------------------------------------------------------------------

SceneObject* SceneObject::Place(std::unique_ptr<SceneObject> object, Transform* parent) {
    // Taken before ownership moves into a list, since `object` is null from then on. On the
    // failing path nothing has been moved, so returning deletes the new object.
    SceneObject* raw = object.get();
    if (parent != nullptr) {
        SceneObject* parentObject = parent->sceneObject();
        raw->m_parent = parentObject;
        raw->m_scene = parentObject->m_scene;
        parentObject->m_children.push_back(std::move(object));
    } else {
        detail::World* world = detail::CurrentWorld();
        if (world == nullptr) {
            Log::Error("SceneObject \"" + raw->name() +
                       "\": no Player runs on this thread, so there is no scene to put it in");
            return nullptr;
        }
        raw->m_scene = world->activeScene.get();
        raw->m_scene->m_roots.push_back(std::move(object));
    }
    // The object may arrive with children of its own, as a tree built detached does, so the scene
    // is set on all of them before activation starts.
    raw->SetSceneOfTree(raw->m_scene);
    // Both Refs are made before activation, after which either object may be gone. A destroyed
    // parent is then not notified, and a destroyed object is returned as none. For a root the
    // parent Ref is empty and the notification is skipped.
    const Ref<SceneObject> placed(raw);
    const Ref<SceneObject> parentObject(raw->m_parent);
    LifeCycle::RefreshActivation(*raw);
    if (SceneObject* told = parentObject.Get()) {
        LifeCycle::Notify(*told, LifeCycle::Hook::OnChildrenChanged);
    }
    return placed.Get();
}

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
    return Place(std::unique_ptr<SceneObject>(new SceneObject(std::move(name), false)), parent);
}

SceneObject* SceneObject::CreateUI(std::string name, Transform* parent) {
    return Place(std::unique_ptr<SceneObject>(new SceneObject(std::move(name), true)), parent);
}

std::unique_ptr<SceneObject> SceneObject::CreateDetached(std::string name, bool withRectTransform) {
    return std::unique_ptr<SceneObject>(new SceneObject(std::move(name), withRectTransform));
}

// Takes ownership in every case: when the parent is being destroyed or no scene is available, the
// tree is deleted and none is returned.
SceneObject* SceneObject::Attach(std::unique_ptr<SceneObject> root, Transform* parent,
                                 bool worldPositionStays) {
    if (root == nullptr) return nullptr;
    if (parent != nullptr && parent->sceneObject()->m_dying) {
        Log::Error("SceneObject::Attach: \"" + parent->name() + "\" is being destroyed; \"" +
                   root->name() + "\" is dropped");
        return nullptr;
    }
    Transform* transform = root->transform();
    // A detached root has no parent, so its local values serve as the world values to keep. They
    // must be read before `Place`, since a new parent changes what a rect transform's local
    // position means.
    const Vector3 position = transform->localPosition();
    const Quaternion rotation = transform->localRotation();
    const Vector3 scale = transform->localScale();
    SceneObject* raw = root.get();
    const Ref<SceneObject> placed(raw);
    // Place first so that a rect transform measures its new parent; activation runs inside
    // Place, so the world values are set right after, before the next frame sees them.
    if (Place(std::move(root), parent) == nullptr) return nullptr;
    if (worldPositionStays && placed) {
        transform->SetPosition(position);
        transform->SetRotation(rotation);
        // Dividing by the parent's scale cancels it out: a scale of 2 under a parent scaled by 4
        // becomes 0.5. On an axis where the parent's scale is 0 there is no such value, so the
        // object's own scale is kept.
        const Vector3 parentScale = parent != nullptr ? parent->lossyScale() : Vector3::one;
        auto divide = [](float value, float by, float fallback) {
            return by != 0.0f ? value / by : fallback;
        };
        transform->SetLocalScale({divide(scale.x, parentScale.x, scale.x),
                                  divide(scale.y, parentScale.y, scale.y),
                                  divide(scale.z, parentScale.z, scale.z)});
    }
    return placed.Get();
}

// ---- Finding objects --------------------------------------------------------------------------

namespace {

// Depth first, with an object tested before its children. An inactive object ends its branch at
// once, so nothing below it is looked at.
SceneObject* FindActiveByName(SceneObject& object, std::string_view name) {
    if (!object.activeInHierarchy()) return nullptr;
    if (object.name() == name) return &object;
    Transform* transform = object.transform();
    for (std::size_t i = 0; i < transform->childCount(); ++i) {
        if (SceneObject* found = FindActiveByName(*transform->GetChild(i)->sceneObject(), name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

SceneObject* SceneObject::Find(std::string_view name) {
    detail::World* world = detail::CurrentWorld();
    if (world == nullptr) return nullptr;
    // The active scene is searched before the persistent one, so with duplicate names an object in
    // the active scene wins.
    for (Scene* scene : {world->activeScene.get(), world->persistentScene.get()}) {
        for (const auto& root : scene->m_roots) {
            if (SceneObject* found = FindActiveByName(*root, name)) return found;
        }
    }
    return nullptr;
}

// ---- Activation and flags ---------------------------------------------------------------------

void SceneObject::SetActive(bool active) {
    // Only a real change goes on to LifeCycle. An object being destroyed still records the flag
    // but has its activation left alone.
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    if (!m_dying) LifeCycle::RefreshActivation(*this);
}

// The cast relies on slot 0 holding a transform: the constructor puts it there,
// `MakeRectTransform` swaps it in place and `Adopt` only appends.
Transform* SceneObject::transform() const {
    return static_cast<Transform*>(m_components[0].get());
}

bool SceneObject::isKeptAcrossLoads() const {
    return m_scene != nullptr && m_scene->isPersistent();
}

// A value out of range is refused, not clamped: 32 leaves the old layer in place.
void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("SceneObject \"" + name() + "\": layer " + std::to_string(layer) +
                   " is outside 0 to 31; the layer stays " + std::to_string(m_layer));
        return;
    }
    m_layer = layer;
}

// ---- Components -------------------------------------------------------------------------------

void SceneObject::Adopt(std::unique_ptr<Component> component, const TypeInfo* type,
                        std::uint8_t hooks) {
    // The reference stays valid after the move below, because only the pointer changes hands and
    // not the component. Owner, type and hooks are set before `ComponentAdded`, so LifeCycle meets
    // a fully wired component.
    Component& c = *component;
    c.m_owner = this;
    c.m_type = type;
    c.m_hooks = hooks;
    m_components.push_back(std::move(component));
    LifeCycle::ComponentAdded(c);
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    if (!type.isComponent()) {
        Log::Error("AddComponent: \"" + type.qualifiedName() + "\" is not a component");
        return nullptr;
    }
    // Rect transform is tested before transform because it is registered as derived from it; in
    // the other order, asking for one would end in the warning. Neither request adds a second
    // transform.
    if (type.Is(*TypeInfo::Of<RectTransform>())) return MakeRectTransform();
    if (type.Is(*TypeInfo::Of<Transform>())) return ExistingTransformWithWarning();
    std::unique_ptr<Component> component = type.CreateAs<Component>();
    if (component == nullptr) return nullptr;
    // Adding can run code that destroys the component, so the result is resolved again after
    // `Adopt`.
    const Ref<Component> added(component.get());
    Adopt(std::move(component), &type, type.componentHooks());
    return added.Get();
}

// Returns the first match in component order, which starts with the transform. A component without
// a type is passed over.
Component* SceneObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : m_components) {
        if (c->m_type != nullptr && c->m_type->Is(type)) return c.get();
    }
    return nullptr;
}

Component* SceneObject::GetComponentAt(std::size_t index) const {
    return index < m_components.size() ? m_components[index].get() : nullptr;
}

Transform* SceneObject::ExistingTransformWithWarning() {
    Log::Warning("AddComponent: \"" + name() +
                 "\" already has its transform; a scene object has exactly one");
    return transform();
}

// Swaps a plain transform for a rect transform in slot 0, carrying over stage, world and the local
// position, rotation and scale. An object that already has a rect transform gets that one back
// unchanged.
RectTransform* SceneObject::MakeRectTransform() {
    if (auto* existing = dynamic_cast<RectTransform*>(transform())) return existing;
    Transform& old = *transform();
    auto replacement = std::make_unique<RectTransform>();
    RectTransform* rect = replacement.get();
    rect->m_owner = this;
    rect->m_type = rect->Object::GetType();
    rect->m_hooks = detail::kNoHooks;
    rect->m_stage = old.m_stage;
    rect->m_world = old.m_world;
    // All values are read from `old` before the assignment to slot 0, which deletes it; `old` must
    // not be used after that.
    const Vector3 position = old.localPosition();
    rect->SetLocalRotation(old.localRotation());
    rect->SetLocalScale(old.localScale());
    m_components[0] = std::move(replacement);
    // Goes through the anchors: the anchored position is worked out so that the local position
    // comes out as it was.
    rect->SetLocalPosition(position);
    return rect;
}

// ---- Destruction and scene loads --------------------------------------------------------------

void SceneObject::RequestDestroy(bool immediate) {
    // Only the root of a detached tree is stopped here; an object with a parent passes even when
    // it has no scene.
    if (m_parent == nullptr && m_scene == nullptr) {
        Log::Error("Destroy: \"" + name() + "\" is a detached tree; its owner deletes it");
        return;
    }
    if (m_dying) return;
    detail::World* world = detail::World::Of(m_scene);
    // Tested before the queued flag, so an immediate request still destroys an object that is
    // already waiting in the queue. Repeated deferred requests queue it once.
    if (immediate || world == nullptr) {
        LifeCycle::DestroyObject(*this);
        return;
    }
    if (m_destroyQueued) return;
    m_destroyQueued = true;
    LifeCycle::QueueDestroy(*world, *this);
}

// Moves the whole tree, from its topmost object down, whichever object in it was asked for.
void SceneObject::RequestKeepOnLoad() {
    SceneObject* root = this;
    while (root->m_parent != nullptr) root = root->m_parent;
    Scene* from = root->m_scene;
    if (from == nullptr) {
        Log::Warning("DontDestroyOnLoad: \"" + name() + "\" is not in a scene");
        return;
    }
    if (from->isPersistent()) return;
    Scene* to = from->m_world->persistentScene.get();
    // Unlinking finds the list through `m_scene`, so the scene may be changed only afterwards; the
    // other way round the root would be looked for in the wrong list.
    to->m_roots.push_back(root->Unlink());
    root->SetSceneOfTree(to);
}

// ---- Structure --------------------------------------------------------------------------------

std::vector<std::unique_ptr<SceneObject>>* SceneObject::SiblingList() {
    // The parent is checked first because a child has a scene too, yet is not among its roots. The
    // root of a detached tree has no list.
    if (m_parent != nullptr) return &m_parent->m_children;
    if (m_scene != nullptr) return &m_scene->m_roots;
    return nullptr;
}

// Hands ownership to the caller, who must store the result or the object is deleted. `m_parent`
// and `m_scene` keep their old values, so the caller has to update them.
std::unique_ptr<SceneObject> SceneObject::Unlink() {
    auto* list = SiblingList();
    if (list == nullptr) return nullptr;
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (it->get() != this) continue;
        std::unique_ptr<SceneObject> owned = std::move(*it);
        list->erase(it);
        return owned;
    }
    return nullptr;
}

void SceneObject::SetSceneOfTree(Scene* scene) {
    m_scene = scene;
    for (const auto& child : m_children) child->SetSceneOfTree(scene);
}

// ---- Component search -------------------------------------------------------------------------

namespace detail {
namespace {

// State of one search, shared by all the objects it visits. Once `done` is set by a first-only
// match, the walks stop at their next check.
struct Search {
    ComponentMatch match;
    bool includeInactive;
    bool firstOnly;
    void (*sink)(void*, void*);
    void* out;
    bool done = false;

    // Checks the components of one object; true when the search is over.
    bool Visit(const SceneObject& object) {
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            if (void* found = match(object.GetComponentAt(i))) {
                sink(out, found);
                if (firstOnly) return done = true;
            }
        }
        return false;
    }

    void Subtree(const SceneObject& object) {
        // An inactive object cuts off its whole subtree, since nothing below it can be active in
        // the hierarchy.
        if (done || (!includeInactive && !object.activeInHierarchy())) return;
        if (Visit(object)) return;
        const Transform* transform = object.transform();
        for (std::size_t i = 0; i < transform->childCount() && !done; ++i) {
            Subtree(*transform->GetChild(i)->sceneObject());
        }
    }

    void Parents(const SceneObject& object) {
        for (const Transform* t = object.transform(); t != nullptr && !done; t = t->parent()) {
            const SceneObject& each = *t->sceneObject();
            // Unlike in `Subtree`, an inactive object is skipped but the walk goes on, because an
            // object above it may still be active.
            if (includeInactive || each.activeInHierarchy()) Visit(each);
        }
    }
};

void RunSearch(Search& search, const SceneObject& start, SearchScope scope) {
    switch (scope) {
        // Visits the object without an activity check, so `includeInactive` has no effect in this
        // scope.
        case SearchScope::Self: search.Visit(start); break;
        case SearchScope::SelfAndChildren: search.Subtree(start); break;
        case SearchScope::SelfAndParents: search.Parents(start); break;
    }
}

}  // namespace

void FindComponents(const SceneObject* start, ComponentMatch match, SearchScope scope,
                    bool includeInactive, void (*sink)(void* out, void* found), void* out) {
    if (start == nullptr) return;
    Search search{match, includeInactive, false, sink, out};
    RunSearch(search, *start, scope);
}

void* FindComponent(const SceneObject* start, ComponentMatch match, SearchScope scope,
                    bool includeInactive) {
    if (start == nullptr) return nullptr;
    void* first = nullptr;
    // With `firstOnly` set the sink runs at most once, so `first` holds either the first match or
    // null.
    auto takeFirst = [](void* out, void* found) { *static_cast<void**>(out) = found; };
    Search search{match, includeInactive, true, takeFirst, &first};
    RunSearch(search, *start, scope);
    return first;
}

void FindComponentsInScenes(ComponentMatch match, bool includeInactive, bool firstOnly,
                            void (*sink)(void* out, void* found), void* out) {
    World* world = CurrentWorld();
    if (world == nullptr) return;
    // One search covers both scenes, so a first-only match in the active scene also keeps the loop
    // over the persistent one from starting.
    Search search{match, includeInactive, firstOnly, sink, out};
    for (const Scene* scene : {world->activeScene.get(), world->persistentScene.get()}) {
        for (std::size_t i = 0; i < scene->rootCount() && !search.done; ++i) {
            search.Subtree(*scene->GetRootAt(i));
        }
    }
}

}  // namespace detail

// Named in log lines and stored references like every other engine class.
STG_REGISTER_TYPE(engine::SceneObject, engine::Object, "engine.SceneObject");

}  // namespace engine
