/*
 * Builds detached trees of scene objects from a parsed plan, and turns live trees back into JSON
 * or straight into copies. Build works in three passes (objects, components, stored fields), and
 * the two reference classes translate between pointers and their stored forms. Instantiating an
 * asset builds from its plan. Instantiating a live object first tries CopyDirectly, which builds a
 * plan in memory and copies field by field; if that gives up, the object goes through Write, Parse
 * and Build with a shared list of external references. Saving is Write alone, without that list. A
 * new tree reaches the scene only through the final Attach.
 */
#include "engine/templates/Instantiate.h"

#include <exception>
#include <limits>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/templates/Asset.h"
#include "engine/templates/detail/FieldCopy.h"
#include "engine/templates/detail/StoredReferences.h"
#include "engine/templates/detail/TemplatePlan.h"

namespace engine {
namespace detail {
namespace {

using Json = nlohmann::ordered_json;

// The "external" form is not listed here, because it is accepted only while a copy is being built
// with a list of externals.
constexpr std::string_view kReferenceForms =
    "expected a reference: null, {\"object\": path or index}, {\"object\": ..., \"component\": "
    "class, \"index\": n} or {\"asset\": path}";

// Above every index a stored reference can name.
constexpr std::uint64_t kNoIndex = std::numeric_limits<std::uint64_t>::max();

// These paths locate a log message inside the stored document: FieldsPath(2, 0) gives
// "/objects/2/components/0/fields".
std::string ComponentsPath(std::size_t object) {
    return "/objects/" + std::to_string(object) + "/components";
}

std::string FieldsPath(std::size_t object, std::size_t component) {
    return ComponentsPath(object) + "/" + std::to_string(component) + "/fields";
}

// The components of `object` whose class is `type` or derives from it, in order.
std::size_t CountOfType(const SceneObject& object, const TypeInfo& type, const Component* upTo) {
    // Counting stops at `upTo`, so the result is that component's own position among the matches.
    // With components A, B (derived from A), A, the last one gets 2 for type A. ComponentOfType
    // must test classes the same way, or stored indices would resolve to the wrong component.
    std::size_t count = 0;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const Component* component = object.GetComponentAt(i);
        if (component == upTo) break;
        if (component->GetType() != nullptr && component->GetType()->Is(type)) ++count;
    }
    return count;
}

// The inverse of CountOfType: `index` counts down over matching components only, and the match
// that finds it at 0 is returned. Index 1 with matches X and Y passes X and returns Y. Too few
// matches give null.
Component* ComponentOfType(const SceneObject& object, const TypeInfo& type, std::size_t index) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component* component = object.GetComponentAt(i);
        if (component->GetType() == nullptr || !component->GetType()->Is(type)) continue;
        if (index-- == 0) return component;
    }
    return nullptr;
}

// ---- Reading: references into the copy being built --------------------------------------------

class BuildReferences final : public StoredReferences {
public:
    // The object list is kept by reference and the resolver and externals as plain pointers, so
    // all of them must outlive this object. A null resolver makes asset references fail; a null
    // externals list makes the "external" key malformed.
    BuildReferences(const std::vector<SceneObject*>& objects, AssetResolver* resolver,
                    const std::vector<Ref<Object>>* externals)
        : m_objects(objects), m_resolver(resolver), m_externals(externals) {}

    // Classes are looked up once per build; a template names few of them many times.
    const TypeInfo* FindClass(const std::string& name) {
        // The search compares text through stored pointers, so a name held in two different
        // strings still shares one entry.
        for (const auto& [known, type] : m_classes) {
            if (*known == name) return type;
        }
        const TypeInfo* type = TypeInfo::Find(name);
        // Only the address of the name is kept, so the string must stay in place for as long as
        // this object is used. Failed lookups are cached too, as null.
        m_classes.emplace_back(&name, type);
        return type;
    }

    Object* Read(FieldVisitor& visitor, const Json& stored) override {
        const Json* object = nullptr;
        const Json* component = nullptr;
        const Json* index = nullptr;
        const Json* asset = nullptr;
        const Json* external = nullptr;
        // The loop only sorts the keys into slots and checks the type of each value. An unknown
        // key or a wrongly typed value makes the whole reference malformed instead of being
        // ignored.
        bool wellFormed = stored.is_object();
        if (wellFormed) {
            for (auto it = stored.begin(); it != stored.end(); ++it) {
                const std::string& key = it.key();
                if (key == "object") {
                    // The value is not checked here, since it may be a path or an index;
                    // ReadObject tells them apart and refuses anything else.
                    object = &it.value();
                } else if (key == "component" && it.value().is_string()) {
                    component = &it.value();
                } else if (key == "index" && IsIndexBelow(it.value(), kNoIndex)) {
                    index = &it.value();
                } else if (key == "asset" && it.value().is_string()) {
                    asset = &it.value();
                } else if (key == "external" && m_externals != nullptr &&
                           IsIndexBelow(it.value(), kNoIndex)) {
                    external = &it.value();
                } else {
                    wellFormed = false;
                }
            }
        }
        // Exactly one of the three forms must be present. "component" needs "object", and "index"
        // needs "component", so {"asset": ..., "component": ...} and {"object": 0, "index": 1} are
        // both refused.
        const int forms = (object != nullptr) + (asset != nullptr) + (external != nullptr);
        if (!wellFormed || forms != 1 || (object == nullptr && (component || index)) ||
            (index != nullptr && component == nullptr)) {
            visitor.Fail(kReferenceForms);
            return nullptr;
        }
        if (asset != nullptr) return ReadAsset(visitor, asset->get_ref<const std::string&>());
        if (external != nullptr) {
            // The number is a position in the list that WriteReferences::Outside filled, so both
            // sides must be given the same list.
            const auto at = external->get<std::size_t>();
            if (at < m_externals->size()) return (*m_externals)[at].Get();
            visitor.Fail("no external object " + std::to_string(at));
            return nullptr;
        }
        SceneObject* target = ReadObject(visitor, *object);
        // A null target has already been reported by ReadObject. Without "component" the reference
        // means the scene object itself.
        if (target == nullptr || component == nullptr) return target;
        const std::string& className = component->get_ref<const std::string&>();
        const TypeInfo* type = FindClass(className);
        if (type == nullptr) {
            visitor.Fail("unknown class \"" + className + "\"");
            return nullptr;
        }
        // A missing index means the first match, which is why the writer leaves out 0.
        const std::size_t at = index != nullptr ? index->get<std::size_t>() : 0;
        Component* found = ComponentOfType(*target, *type, at);
        if (found == nullptr) {
            visitor.Fail("\"" + PathText(*object) + "\" has no " + type->qualifiedName() +
                         " at index " + std::to_string(at));
        }
        return found;
    }

    // Building only reads references; this exists to complete the interface.
    Json Write(FieldVisitor&, const Object*) override { return nullptr; }

private:
    // Only for a value that ReadObject has already accepted: what is not a string is taken as an
    // index, so 3 is shown as "#3".
    static std::string PathText(const Json& object) {
        return object.is_string() ? object.get<std::string>()
                                  : "#" + std::to_string(object.get<std::size_t>());
    }

    SceneObject* ReadObject(FieldVisitor& visitor, const Json& object) {
        // An index counts objects in template order, with the root at 0, and may name an object
        // that comes after the one holding the reference, since all objects exist by now.
        if (IsIndexBelow(object, kNoIndex)) {
            const auto at = object.get<std::size_t>();
            if (at < m_objects.size()) return m_objects[at];
            visitor.Fail("no object at index " + std::to_string(at) + " in the template");
            return nullptr;
        }
        if (!object.is_string()) {
            visitor.Fail(kReferenceForms);
            return nullptr;
        }
        const std::string& path = object.get_ref<const std::string&>();
        // Paths start from the template's root, the first object, and not from the object that
        // holds the reference.
        Transform* found = m_objects.front()->transform()->Find(path);
        if (found == nullptr) {
            visitor.Fail("no object at \"" + path + "\" in the template");
            return nullptr;
        }
        return found->sceneObject();
    }

    Object* ReadAsset(FieldVisitor& visitor, const std::string& path) {
        // Copies of live objects pass no resolver; their assets travel as externals and do not
        // come through here.
        if (m_resolver == nullptr) {
            visitor.Fail("the asset \"" + path + "\" cannot be resolved: no asset resolver");
            return nullptr;
        }
        Object* found = m_resolver->ResolveAsset(path);
        if (found == nullptr) visitor.Fail("the asset \"" + path + "\" was not found");
        return found;
    }

    const std::vector<SceneObject*>& m_objects;
    AssetResolver* m_resolver;
    const std::vector<Ref<Object>>* m_externals;
    std::vector<std::pair<const std::string*, const TypeInfo*>> m_classes;
};

// ---- Writing: references out of the subtree being stored ---------------------------------------

class WriteReferences final : public StoredReferences {
public:
    // A null `externals` means saving, with paths for people to read; a list means copying, with
    // indices and live references. The caller keeps both the list and `objects` alive.
    WriteReferences(const std::vector<const SceneObject*>& objects,
                    std::vector<Ref<Object>>* externals)
        : m_objects(objects), m_externals(externals) {
        m_indices.reserve(objects.size());
        // The map gives each object its position in the collected list, and being absent from it
        // is what "outside the subtree" means.
        for (std::size_t i = 0; i < objects.size(); ++i) m_indices.emplace(objects[i], i);
    }

    Object* Read(FieldVisitor&, const Json&) override { return nullptr; }

    Json Write(FieldVisitor& visitor, const Object* target) override {
        const auto* object = dynamic_cast<const SceneObject*>(target);
        const auto* component = dynamic_cast<const Component*>(target);
        // A component is located through its owner, so one lookup by scene object serves both
        // kinds of target. Other targets, such as assets, leave `object` null and count as
        // outside.
        if (component != nullptr) object = component->sceneObject();
        const auto inside = object != nullptr ? m_indices.find(object) : m_indices.end();
        // Objects skipped while saving because of their flags are not in the map either, so
        // references to them are treated as leading outside.
        if (inside == m_indices.end()) return Outside(visitor, *target);

        Json stored = Json::object();
        stored["object"] = ObjectForm(*object, inside->second);
        if (component == nullptr) return stored;
        const TypeInfo* type = component->GetType();
        if (type == nullptr) {
            visitor.Fail("the class " + component->TypeName() +
                         " is not registered, so a reference to it cannot be stored");
            return nullptr;
        }
        stored["component"] = type->qualifiedName();
        // The name stored is the component's own class, but the count includes derived classes
        // that come before it, because reading matches derived classes too.
        const std::size_t index = CountOfType(*object, *type, component);
        if (index > 0) stored["index"] = index;
        return stored;
    }

private:
    // A path where it finds the object again (a copy uses indices: it is never read by people).
    Json ObjectForm(const SceneObject& object, std::size_t index) const {
        if (m_externals != nullptr) return index;
        std::vector<const std::string*> names;
        // The climb ends because the object was found in the map and therefore lies at or below
        // the first object. Names are gathered from the leaf upwards and joined in reverse: Icon,
        // Panel becomes "Panel/Icon".
        for (const SceneObject* o = &object; o != m_objects.front();) {
            names.push_back(&o->name());
            o = o->transform()->parent()->sceneObject();
        }
        std::string path;
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            if (it != names.rbegin()) path.push_back('/');
            path.append(**it);
        }
        // Names need not be unique, so the path is tried before it is used. If two siblings are
        // both called "Icon", the one that Find does not return is stored by its index instead.
        if (m_objects.front()->transform()->Find(path) == object.transform()) return path;
        return index;
    }

    Json Outside(FieldVisitor& visitor, const Object& target) {
        if (m_externals != nullptr) {
            // The reference is appended and its position stored, so the first one gets 0. Repeated
            // targets are not merged; each use takes a new slot. The cast is needed because the
            // list holds non-const references.
            m_externals->emplace_back(const_cast<Object*>(&target));
            Json stored = Json::object();
            stored["external"] = m_externals->size() - 1;
            return stored;
        }
        if (const auto* asset = dynamic_cast<const Asset*>(&target);
            asset != nullptr && !asset->assetPath().empty()) {
            Json stored = Json::object();
            stored["asset"] = asset->assetPath();
            return stored;
        }
        // This is a warning and not a failure, so the save goes on with a null in this field.
        visitor.Warn("the reference to \"" + target.name() +
                     "\" leads outside the saved objects; it is saved as null");
        return nullptr;
    }

    const std::vector<const SceneObject*>& m_objects;
    std::unordered_map<const SceneObject*, std::size_t> m_indices;
    std::vector<Ref<Object>>* m_externals;
};

// Either flag alone is enough to leave the object out.
bool LeftOutOfSaves(const SceneObject& object) {
    return HasFlags(object.hideFlags(), HideFlags::DontSaveInEditor) ||
           HasFlags(object.hideFlags(), HideFlags::DontSaveInBuild);
}

// `object` and its subtree in template order: each object before its children.
void CollectSubtree(const SceneObject& object, bool saving,
                    std::vector<const SceneObject*>& objects, std::vector<std::size_t>& parents,
                    std::size_t parent) {
    // The position is taken before the object is added, and its children receive it as their
    // parent. A root R with children A and B, where A has a child C, gives objects R, A, C, B and
    // parents 0, 0, 1, 0.
    const std::size_t index = objects.size();
    objects.push_back(&object);
    parents.push_back(parent);
    const Transform* transform = object.transform();
    for (std::size_t i = 0; i < transform->childCount(); ++i) {
        const SceneObject& child = *transform->GetChild(i)->sceneObject();
        // Skipping a child skips everything below it as well. The root is not tested, so saving a
        // flagged object still stores it.
        if (saving && LeftOutOfSaves(child)) continue;
        CollectSubtree(child, saving, objects, parents, index);
    }
}

}  // namespace

// ---- Building ---------------------------------------------------------------------------------

std::unique_ptr<SceneObject> TemplateIO::Build(const TemplatePlan& plan, std::string_view source,
                                               AssetResolver* resolver,
                                               const std::vector<Ref<Object>>* externals,
                                               bool quiet) {
    // Objects first, so that components find their whole tree; then components, so that
    // references find every component; then the stored fields.
    std::vector<SceneObject*> objects;
    objects.reserve(plan.objects.size());
    // The plan must hold at least one object; the first is the root, and its own parent value is
    // not used.
    const ObjectPlan& rootPlan = plan.objects.front();
    // The root is owned here until it is returned, so each early return below discards it before
    // it has been attached to a scene.
    std::unique_ptr<SceneObject> root =
        SceneObject::CreateDetached(rootPlan.name, rootPlan.transform.rect);
    for (const ObjectPlan& entry : plan.objects) {
        SceneObject* object = root.get();
        if (!objects.empty()) {
            // A parent must come earlier in the plan than its children, because it is looked up
            // among the objects made so far.
            Transform* parent = objects[entry.parent]->transform();
            object = entry.transform.rect ? SceneObject::CreateUI(entry.name, parent)
                                          : SceneObject::Create(entry.name, parent);
        }
        object->SetActive(entry.active);
        object->SetLayer(entry.layer);
        entry.transform.ApplyTo(*object->transform());
        objects.push_back(object);
    }

    // Created once the object list is complete: it refers to that list, and its paths and indices
    // need the whole tree.
    BuildReferences references(objects, resolver, externals);
    const TypeInfo& transformType = *TypeInfo::Of<Transform>();
    std::vector<Component*> components;
    for (std::size_t o = 0; o < plan.objects.size(); ++o) {
        const auto& entries = plan.objects[o].components;
        for (std::size_t c = 0; c < entries.size(); ++c) {
            const std::string& className = entries[c].type;
            // CopyDirectly already knows the class and sets `resolved`; otherwise the name is
            // looked up through the cache that field references also use.
            const TypeInfo* type = entries[c].resolved != nullptr ? entries[c].resolved
                                                                  : references.FindClass(className);
            // Where a refusal is, for its log line; spelled out only then.
            const auto at = [&] { return ComponentsPath(o) + "/" + std::to_string(c) + "/type"; };
            std::string_view refusal;
            if (type == nullptr) {
                refusal = "unknown class";
            } else if (!type->isComponent()) {
                refusal = "not a component";
            } else if (type->Is(transformType)) {
                refusal = "a transform is given by \"transform\" or \"rectTransform\"";
            } else if (!type->CanCreate()) {
                refusal = "cannot be created by name";
            }
            if (!refusal.empty()) {
                if (!quiet) {
                    Log::Error(std::string(source) + ": " + at() + ": \"" + className +
                               "\": " + std::string(refusal));
                }
                return nullptr;
            }
            Component* added = nullptr;
            // This text is used when AddComponent returns null without throwing; the handlers
            // replace it with the reason for an exception.
            std::string failure = "was not created";
            try {
                added = objects[o]->AddComponent(*type);
            } catch (const std::exception& e) {
                failure = std::string("threw while it was created: ") + e.what();
            } catch (...) {
                failure = "threw while it was created";
            }
            if (added == nullptr) {
                if (!quiet) {
                    Log::Error(std::string(source) + ": " + at() + ": \"" + className + "\" " +
                               failure);
                }
                return nullptr;
            }
            if (!entries[c].enabled) added->SetEnabled(false);
            // One flat list in plan order, which the field pass walks again with a single counter.
            components.push_back(added);
        }
    }

    std::size_t next = 0;
    for (std::size_t o = 0; o < plan.objects.size(); ++o) {
        const auto& entries = plan.objects[o].components;
        for (std::size_t c = 0; c < entries.size(); ++c) {
            // The counter must advance even for a component without stored fields, or later fields
            // would land on the wrong component. If object 0 has two components, object 1's first
            // is at position 2.
            Component& component = *components[next++];
            if (entries[c].fields == nullptr) continue;
            // A single refused component discards the whole tree.
            if (!ReadFields(component, *entries[c].fields, source, FieldsPath(o, c), references)) {
                return nullptr;
            }
        }
    }
    return root;
}

// ---- Writing ----------------------------------------------------------------------------------

bool TemplateIO::Write(const SceneObject& root, std::string_view source, Json& document,
                       std::vector<Ref<Object>>* externals) {
    // Without an externals list this is a save, so flagged objects are left out; a copy takes them
    // along.
    const bool saving = externals == nullptr;
    std::vector<const SceneObject*> objects;
    std::vector<std::size_t> parents;
    CollectSubtree(root, saving, objects, parents, 0);
    WriteReferences references(objects, externals);

    Json list = Json::array();
    for (std::size_t o = 0; o < objects.size(); ++o) {
        const SceneObject& object = *objects[o];
        Json entry = Json::object();
        entry["name"] = object.name();
        // The root gets no parent entry. Likewise, active, layer, enabled, components and fields
        // are written only when they differ from the default or are not empty.
        if (o > 0) entry["parent"] = parents[o];
        if (!object.activeSelf()) entry["active"] = false;
        if (object.layer() != 0) entry["layer"] = object.layer();
        TransformValues transform = TransformValues::Of(*object.transform());
        const char* key = transform.rect ? "rectTransform" : "transform";
        if (!WriteFields(transform, entry[key], source, "/objects/" + std::to_string(o) + "/" + key,
                         references)) {
            return false;
        }
        Json components = Json::array();
        // Slot 0 is passed over because the transform was stored above under its own key.
        for (std::size_t c = 1; c < object.componentCount(); ++c) {
            const Component& component = *object.GetComponentAt(c);
            // Stored components are numbered without the transform, so live slot 1 is reported as
            // component 0, matching the numbers Build uses.
            const std::size_t at = c - 1;
            const TypeInfo* type = component.GetType();
            if (type == nullptr) {
                Log::Error(std::string(source) + ": " + ComponentsPath(o) + "/" +
                           std::to_string(at) + ": the class " + component.TypeName() +
                           " is not registered, so it cannot be stored");
                return false;
            }
            Json stored = Json::object();
            stored["type"] = type->qualifiedName();
            if (!component.enabled()) stored["enabled"] = false;
            Json fields;
            if (!WriteFields(component, fields, source, FieldsPath(o, at), references)) {
                return false;
            }
            if (!fields.empty()) stored["fields"] = std::move(fields);
            components.push_back(std::move(stored));
        }
        if (!components.empty()) entry["components"] = std::move(components);
        list.push_back(std::move(entry));
    }
    // The caller's document is replaced only here, so a failed write leaves it as it was.
    document = Json::object();
    document["objects"] = std::move(list);
    return true;
}

// ---- Copying a live subtree ---------------------------------------------------------------------

std::unique_ptr<SceneObject> TemplateIO::CopyDirectly(const SceneObject& original) {
    std::vector<const SceneObject*> objects;
    std::vector<std::size_t> parents;
    CollectSubtree(original, /*saving=*/false, objects, parents, 0);

    // The plan the stored form would parse into. A class that the stored form would refuse
    // leaves the copy to it, for its log line.
    const TypeInfo& transformType = *TypeInfo::Of<Transform>();
    TemplatePlan plan;
    plan.objects.resize(objects.size());
    for (std::size_t o = 0; o < objects.size(); ++o) {
        const SceneObject& object = *objects[o];
        ObjectPlan& entry = plan.objects[o];
        entry.name = object.name();
        // Parents are positions in the same walk, which is also the order Build expects.
        entry.parent = parents[o];
        entry.active = object.activeSelf();
        entry.layer = object.layer();
        entry.transform = TransformValues::Of(*object.transform());
        entry.components.reserve(object.componentCount() - 1);
        for (std::size_t c = 1; c < object.componentCount(); ++c) {
            const Component& component = *object.GetComponentAt(c);
            const TypeInfo* type = component.GetType();
            // These are the same conditions Build refuses, checked before anything is created.
            // Returning null sends the caller to the stored form.
            if (type == nullptr || !type->isComponent() || type->Is(transformType) ||
                !type->CanCreate()) {
                return nullptr;
            }
            ComponentPlan& planned = entry.components.emplace_back();
            planned.type = type->qualifiedName();
            planned.enabled = component.enabled();
            planned.resolved = type;
        }
    }
    const std::string_view source = "copy";
    // No fields are set in this plan, so Build only makes the objects and components; values are
    // copied below. It runs quietly because a failure is repeated, and logged, through the stored
    // form.
    std::unique_ptr<SceneObject> root = Build(plan, source, nullptr, nullptr, /*quiet=*/true);
    if (root == nullptr) return nullptr;

    std::vector<const SceneObject*> madeObjects;
    std::vector<std::size_t> madeParents;
    // The copy is walked in the same way as the original, so made[o] is the counterpart of
    // objects[o]. The field copy depends on this pairing.
    CollectSubtree(*root, /*saving=*/false, madeObjects, madeParents, 0);
    std::vector<SceneObject*> made;
    made.reserve(madeObjects.size());
    for (const SceneObject* object : madeObjects) made.push_back(const_cast<SceneObject*>(object));

    FieldCopy copy(objects, made);
    FieldVisitor visitor(copy, /*reading=*/true);
    for (std::size_t o = 0; o < objects.size(); ++o) {
        for (std::size_t c = 1; c < objects[o]->componentCount(); ++c) {
            const Component& from = *objects[o]->GetComponentAt(c);
            // Components were added in the original's order, so the same slot holds the
            // counterpart.
            Component& to = *made[o]->GetComponentAt(c);
            try {
                visitor.CopyFields(from, to, /*always=*/false);
            } catch (...) {
                return nullptr;  // the stored form logs it
            }
            // The partly filled copy is dropped, and the caller starts again from the original.
            if (copy.giveUp) return nullptr;
        }
    }
    return root;
}

}  // namespace detail

// ---- Public entry points ----------------------------------------------------------------------

SceneObject* Instantiate(const TemplateAsset& asset, Transform* parent, bool worldPositionStays) {
    // No externals are passed, so an asset that contains an "external" reference is refused.
    std::unique_ptr<SceneObject> root = detail::TemplateIO::Build(
        detail::TemplateIO::PlanOf(asset), asset.source(), asset.resolver().get(), nullptr);
    if (root == nullptr) return nullptr;
    // The name is set before attaching, because attaching runs the creation hooks and they should
    // see the final name.
    root->SetName(root->name() + "(Clone)");
    return SceneObject::Attach(std::move(root), parent, worldPositionStays);
}

SceneObject* Instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
    // Field by field when nothing would be logged; through the stored form otherwise, which
    // logs what it refuses.
    std::unique_ptr<SceneObject> root = detail::TemplateIO::CopyDirectly(original);
    if (root == nullptr) {
        const std::string source = "copy of \"" + original.name() + "\"";
        nlohmann::ordered_json document;
        // Write fills this list and Build reads it by position, so it has to stay unchanged
        // between the two calls.
        std::vector<Ref<Object>> externals;
        if (!detail::TemplateIO::Write(original, source, document, &externals)) return nullptr;
        const std::unique_ptr<detail::TemplatePlan> plan =
            detail::TemplateIO::Parse(document, source);
        if (plan == nullptr) return nullptr;
        root = detail::TemplateIO::Build(*plan, source, nullptr, &externals);
        if (root == nullptr) return nullptr;
    }
    // Otherwise the root keeps the local values it was built with, and they apply under the new
    // parent.
    if (worldPositionStays) {
        // The detached root has no parent: its local values are world values until attached.
        const Transform& from = *original.transform();
        Transform& to = *root->transform();
        // If the original sits at local x 1 under an unrotated, unscaled parent at x 10, its world
        // x of 11 becomes the detached root's local x. Attach is then told to preserve it.
        to.SetLocalRotation(from.rotation());
        to.SetLocalScale(from.lossyScale());
        to.SetLocalPosition(from.position());
    }
    root->SetName(original.name() + "(Clone)");
    return SceneObject::Attach(std::move(root), parent, worldPositionStays);
}

std::optional<nlohmann::ordered_json> SaveTemplate(const SceneObject& root) {
    nlohmann::ordered_json document;
    // The null list selects saving: paths instead of indices, asset paths for outside references,
    // and flagged objects left out.
    if (!detail::TemplateIO::Write(root, "saving \"" + root.name() + "\"", document, nullptr)) {
        return std::nullopt;
    }
    return document;
}

}  // namespace engine
