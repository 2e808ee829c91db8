#pragma once
// Internal: a template checked and parsed into the tree that instantiation builds, and the
// functions that read and write stored data through a FieldVisitor.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/FieldVisitor.h"

namespace engine {
class AssetResolver;
class TemplateAsset;
}  // namespace engine

namespace engine::detail {

class StoredReferences;

// A whole number from 0 to `bound` - 1, whichever integer kind the JSON number has.
inline bool IsIndexBelow(const nlohmann::ordered_json& value, std::uint64_t bound) {
    const bool whole =
        value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
    return whole && value.get<std::uint64_t>() < bound;
}

// The stored values of a plain or rect transform; absent ones keep the engine's initial values.
struct TransformValues {
    bool rect = false;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    Vector2 anchorMin;
    Vector2 anchorMax;
    Vector2 pivot;
    Vector2 sizeDelta;
    Vector2 anchoredPosition;
    float positionZ = 0.0f;

    // The values of a fresh transform of the kind.
    static const TransformValues& Initial(bool rect);
    static TransformValues Of(const Transform& transform);
    void ApplyTo(Transform& transform) const;
    void VisitFields(FieldVisitor& visitor);
};

struct ComponentPlan {
    std::string type;
    bool enabled = true;
    const nlohmann::ordered_json* fields = nullptr;  // inside the template's document
    const TypeInfo* resolved = nullptr;  // the class `type` names, when known already (a copy)
};

struct ObjectPlan {
    std::string name;
    std::size_t parent = 0;  // an earlier object; unused for the root
    bool active = true;
    int layer = 0;
    TransformValues transform;
    std::vector<ComponentPlan> components;
};

struct TemplatePlan {
    std::vector<ObjectPlan> objects;  // [0] is the root; a parent comes before its children
};

struct TemplateIO {
    using Json = nlohmann::ordered_json;

    // Checks the shape of a template document; none, with the first fault logged.
    static std::unique_ptr<TemplatePlan> Parse(const Json& document, std::string_view source);
    static const TemplatePlan& PlanOf(const TemplateAsset& asset);

    // Builds the plan as a detached tree with every stored field read. `externals` are the
    // objects a copy refers to outside itself (none for a template). None, with the fault logged
    // (unless `quiet`), when a class, a value or a reference is refused; nothing of it is left.
    static std::unique_ptr<SceneObject> Build(const TemplatePlan& plan, std::string_view source,
                                              AssetResolver* resolver,
                                              const std::vector<Ref<Object>>* externals,
                                              bool quiet = false);

    // A copy of a live subtree built from its objects and taking its stored fields through the
    // visitor, without stored data in between. None, with nothing logged, when the copy through
    // stored data (Write, Parse, Build) would log or refuse anything: the caller makes it that
    // way then.
    static std::unique_ptr<SceneObject> CopyDirectly(const SceneObject& original);

    // The template form of `root`'s subtree. `externals` given: a copy, which keeps every
    // object and stores references outside the subtree in it; none: a saved template.
    static bool Write(const SceneObject& root, std::string_view source, Json& document,
                      std::vector<Ref<Object>>* externals);

    // Visits `target`'s stored fields, reading them from or writing them to `fields`.
    template <class T>
    static bool ReadFields(T& target, const Json& fields, std::string_view source,
                           std::string basePath, StoredReferences& references);
    template <class T>
    static bool WriteFields(const T& source, Json& fields, std::string_view sourceName,
                            std::string basePath, StoredReferences& references);

private:
    static void FailOnException(FieldVisitor& visitor, const char* what);
};

template <class T>
bool TemplateIO::ReadFields(T& target, const Json& fields, std::string_view source,
                            std::string basePath, StoredReferences& references) {
    FieldVisitor visitor(true, source, std::move(basePath), references);
    FieldVisitor::Frame outer = visitor.BeginReading(fields);
    // A class's own checks may throw; the template is refused like for any other fault.
    try {
        target.VisitFields(visitor);
    } catch (const std::exception& e) {
        FailOnException(visitor, e.what());
    } catch (...) {
        FailOnException(visitor, "unknown exception");
    }
    visitor.EndReading(std::move(outer));
    return !visitor.failed();
}

template <class T>
bool TemplateIO::WriteFields(const T& source, Json& fields, std::string_view sourceName,
                             std::string basePath, StoredReferences& references) {
    FieldVisitor visitor(false, sourceName, std::move(basePath), references);
    try {
        visitor.WriteFields(source, fields);
    } catch (const std::exception& e) {
        FailOnException(visitor, e.what());
    } catch (...) {
        FailOnException(visitor, "unknown exception");
    }
    return !visitor.failed();
}

}  // namespace engine::detail
