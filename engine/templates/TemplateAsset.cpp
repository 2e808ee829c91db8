/*
 * Turns template JSON into a checked plan that instances can be built from. FromBytes parses the
 * text and passes the document to FromJson, which first stores it in the new asset and then has
 * PlanParser walk it there, object by object and component by component. Component fields are not
 * interpreted; the plan keeps pointers to them inside the stored document, so document and plan
 * must live and stay together. TransformValues carries transform settings between stored fields,
 * the plan and live transforms.
 */
#include "engine/templates/TemplateAsset.h"

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/templates/detail/StoredReferences.h"
#include "engine/templates/detail/TemplatePlan.h"

namespace engine {
namespace detail {
namespace {

using Json = nlohmann::ordered_json;

// Transform values hold no references.
class NoReferences final : public StoredReferences {
public:
    // ReadFields reports a failed visitor as false, so a reference among transform values refuses
    // the whole template.
    Object* Read(FieldVisitor& visitor, const Json&) override {
        visitor.Fail("a reference cannot be stored here");
        return nullptr;
    }
    Json Write(FieldVisitor&, const Object*) override { return nullptr; }
};

// Checks the entries of one template, logging the first fault as "<source>: <pointer>: <text>".
class PlanParser {
public:
    explicit PlanParser(std::string_view source) : m_source(source) {}

    // Stops at the first fault and drops the partly filled plan, so a returned plan is complete
    // and has at least one object. Other top-level keys beside "objects" are refused too.
    std::unique_ptr<TemplatePlan> Parse(const Json& document) {
        const Json* objects = nullptr;
        if (document.is_object() && document.size() == 1 && document.contains("objects")) {
            objects = &document["objects"];
        }
        if (objects == nullptr || !objects->is_array() || objects->empty()) {
            Log::Error(std::string(m_source) +
                       ": expected a JSON object with one key, \"objects\": an array of at least "
                       "one object");
            return nullptr;
        }
        auto plan = std::make_unique<TemplatePlan>();
        plan->objects.reserve(objects->size());
        for (std::size_t i = 0; i < objects->size(); ++i) {
            ObjectPlan object;
            if (!ParseObject((*objects)[i], i, object)) return nullptr;
            plan->objects.push_back(std::move(object));
        }
        return plan;
    }

private:
    // Returns false so that a check can log and leave in one statement.
    bool Fail(const std::string& pointer, std::string_view message) {
        Log::Error(std::string(m_source) + ": " + pointer + ": " + std::string(message));
        return false;
    }

    // Keys may come in any order, so the loop checks each value by itself, and whatever depends on
    // several keys waits until the loop is done: the required ones, the clash of the two transform
    // kinds, and reading the transform.
    bool ParseObject(const Json& entry, std::size_t index, ObjectPlan& object) {
        const std::string at = "/objects/" + std::to_string(index);
        if (!entry.is_object()) return Fail(at, "expected object");
        const Json* transform = nullptr;
        const Json* rectTransform = nullptr;
        bool named = false;
        bool parented = false;
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            const std::string& key = it.key();
            const Json& value = it.value();
            const std::string here = at + "/" + key;
            if (key == "name") {
                if (!value.is_string()) return Fail(here, "expected string");
                object.name = value.get<std::string>();
                named = true;
            } else if (key == "parent") {
                if (index == 0) return Fail(here, "the first object is the root; it has no parent");
                // A parent must have a smaller index: object 3 may name 0, 1 or 2. This rules out
                // cycles and lets a single forward pass meet each parent before its children.
                if (!IsIndexBelow(value, index)) {
                    return Fail(here, "expected the index of an earlier object");
                }
                object.parent = value.get<std::size_t>();
                parented = true;
            } else if (key == "active") {
                if (!value.is_boolean()) return Fail(here, "expected bool");
                object.active = value.get<bool>();
            } else if (key == "layer") {
                // Accepts whole numbers only: 31 passes, while 32, -1 and 3.0 are refused.
                if (!IsIndexBelow(value, 32)) {
                    return Fail(here, "expected integer from 0 to 31");
                }
                object.layer = value.get<int>();
            } else if (key == "transform") {
                transform = &value;
            } else if (key == "rectTransform") {
                rectTransform = &value;
            } else if (key == "components") {
                if (!ParseComponents(value, here, object.components)) return false;
            } else {
                return Fail(here, "unknown key");
            }
        }
        if (!named) return Fail(at, "missing \"name\"");
        if (index > 0 && !parented) return Fail(at, "missing \"parent\"");
        if (transform != nullptr && rectTransform != nullptr) {
            return Fail(at,
                        "both \"transform\" and \"rectTransform\"; an object has one transform");
        }
        // Reading starts from the initial values, so fields left out keep them. Initial also sets
        // the rect flag, which decides the field names VisitFields accepts, so it has to come
        // before ReadFields. An empty "rectTransform" object therefore still gives a rect
        // transform.
        object.transform = TransformValues::Initial(rectTransform != nullptr);
        const Json* values = rectTransform != nullptr ? rectTransform : transform;
        if (values == nullptr) return true;
        const std::string here = at + (rectTransform != nullptr ? "/rectTransform" : "/transform");
        if (!values->is_object()) return Fail(here, "expected object");
        NoReferences none;
        return TemplateIO::ReadFields(object.transform, *values, m_source, here, none);
    }

    // Checks only the shape of each entry. The type stays a name and the fields stay unread, so an
    // unknown class passes here. A missing "enabled" leaves the component enabled, and missing
    // "fields" leave the pointer null.
    bool ParseComponents(const Json& list, const std::string& at,
                         std::vector<ComponentPlan>& components) {
        if (!list.is_array()) return Fail(at, "expected array");
        components.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string here = at + "/" + std::to_string(i);
            const Json& entry = list[i];
            if (!entry.is_object()) return Fail(here, "expected object");
            ComponentPlan component;
            bool typed = false;
            for (auto it = entry.begin(); it != entry.end(); ++it) {
                const std::string& key = it.key();
                const Json& value = it.value();
                if (key == "type") {
                    if (!value.is_string()) return Fail(here + "/type", "expected string");
                    component.type = value.get<std::string>();
                    typed = true;
                } else if (key == "enabled") {
                    if (!value.is_boolean()) return Fail(here + "/enabled", "expected bool");
                    component.enabled = value.get<bool>();
                } else if (key == "fields") {
                    if (!value.is_object()) return Fail(here + "/fields", "expected object");
                    // Points at the value inside the document being parsed; moving or changing
                    // that document would leave the plan dangling.
                    component.fields = &value;
                } else {
                    return Fail(here + "/" + key, "unknown key");
                }
            }
            if (!typed) return Fail(here, "missing \"type\"");
            components.push_back(std::move(component));
        }
        return true;
    }

    std::string_view m_source;
};

TransformValues Capture(const Transform& transform) {
    TransformValues values;
    values.position = transform.localPosition();
    values.rotation = transform.localRotation();
    values.scale = transform.localScale();
    if (const auto* rect = dynamic_cast<const RectTransform*>(&transform)) {
        values.rect = true;
        values.anchorMin = rect->anchorMin();
        values.anchorMax = rect->anchorMax();
        values.pivot = rect->pivot();
        values.sizeDelta = rect->sizeDelta();
        // Stored data keeps the depth apart: an anchored position of (10, 20, 5) becomes
        // anchoredPosition (10, 20) and positionZ 5, and ApplyTo joins them again.
        const Vector3 anchored = rect->anchoredPosition3D();
        values.anchoredPosition = {anchored.x, anchored.y};
        values.positionZ = anchored.z;
    }
    return values;
}

}  // namespace

// ---- Transform values -------------------------------------------------------------------------

const TransformValues& TransformValues::Initial(bool rect) {
    // Taken from fresh objects, so that the engine's initial values are stated in one place.
    static const TransformValues plain = Capture(*SceneObject::CreateDetached("")->transform());
    // Both statics are filled on the first call, whichever kind it asks for. The language runs
    // such initialisation once even when threads arrive together, which matters because templates
    // may be parsed off the main thread.
    static const TransformValues rectangle =
        Capture(*SceneObject::CreateDetached("", true)->transform());
    return rect ? rectangle : plain;
}

TransformValues TransformValues::Of(const Transform& transform) {
    return Capture(transform);
}

// The branch follows the class of the target, not the rect flag, so the caller must pair values
// and transform of the same kind; plain values would overwrite a rect transform's anchors with
// ones never captured.
void TransformValues::ApplyTo(Transform& transform) const {
    transform.SetLocalRotation(rotation);
    transform.SetLocalScale(scale);
    if (auto* rectTransform = dynamic_cast<RectTransform*>(&transform)) {
        rectTransform->SetAnchorMin(anchorMin);
        rectTransform->SetAnchorMax(anchorMax);
        rectTransform->SetPivot(pivot);
        rectTransform->SetSizeDelta(sizeDelta);
        rectTransform->SetAnchoredPosition3D({anchoredPosition.x, anchoredPosition.y, positionZ});
    } else {
        transform.SetLocalPosition(position);
    }
}

// Serves both reading and writing, so the names here are the stored keys, and renaming one breaks
// existing templates. The rect flag must be set beforehand; a rect transform has no "position"
// key.
void TransformValues::VisitFields(FieldVisitor& visitor) {
    if (rect) {
        visitor.Field("anchorMin", anchorMin);
        visitor.Field("anchorMax", anchorMax);
        visitor.Field("pivot", pivot);
        visitor.Field("sizeDelta", sizeDelta);
        visitor.Field("anchoredPosition", anchoredPosition);
        visitor.Field("positionZ", positionZ);
    } else {
        visitor.Field("position", position);
    }
    visitor.Field("rotation", rotation);
    visitor.Field("scale", scale);
}

// ---- Template IO ------------------------------------------------------------------------------

std::unique_ptr<TemplatePlan> TemplateIO::Parse(const Json& document, std::string_view source) {
    // The plan returned points into document, which must outlive it; source is needed only during
    // the call.
    return PlanParser(source).Parse(document);
}

// The pointer needs no check because FromJson gives out an asset only after its plan was made.
const TemplatePlan& TemplateIO::PlanOf(const TemplateAsset& asset) {
    return *asset.m_plan;
}

// Called from the catch blocks of ReadFields and WriteFields, which then return false as for any
// other fault.
void TemplateIO::FailOnException(FieldVisitor& visitor, const char* what) {
    visitor.Fail(std::string("exception while visiting the stored fields: ") + what);
}

}  // namespace detail

// ---- TemplateAsset ----------------------------------------------------------------------------

TemplateAsset::TemplateAsset(std::string name, nlohmann::ordered_json document,
                             std::shared_ptr<AssetResolver> resolver, std::string source)
    : Asset(std::move(name)),
      m_document(std::move(document)),
      m_resolver(std::move(resolver)),
      m_source(std::move(source)) {}

// Defined here because the header only declares TemplatePlan, and unique_ptr needs the complete
// type to delete it.
TemplateAsset::~TemplateAsset() = default;

std::unique_ptr<TemplateAsset> TemplateAsset::FromBytes(std::string_view bytes, std::string name,
                                                        std::shared_ptr<AssetResolver> resolver,
                                                        std::string source) {
    // Must come before name is moved away, and the error line below needs it as well.
    if (source.empty()) source = name;
    nlohmann::ordered_json document;
    try {
        // The throwing parse is used for its message, which goes into the log.
        document = nlohmann::ordered_json::parse(bytes);
    } catch (const nlohmann::ordered_json::exception& e) {
        Log::Error(source + ": not valid JSON: " + e.what());
        return nullptr;
    }
    return FromJson(std::move(document), std::move(name), std::move(resolver), std::move(source));
}

std::unique_ptr<TemplateAsset> TemplateAsset::FromJson(nlohmann::ordered_json document,
                                                       std::string name,
                                                       std::shared_ptr<AssetResolver> resolver,
                                                       std::string source) {
    if (source.empty()) source = name;
    // The plan points into the document, so it is parsed where the document stays.
    std::unique_ptr<TemplateAsset> asset(new TemplateAsset(std::move(name), std::move(document),
                                                           std::move(resolver), std::move(source)));
    asset->m_plan = detail::TemplateIO::Parse(asset->m_document, asset->m_source);
    if (asset->m_plan == nullptr) return nullptr;
    return asset;
}

std::size_t TemplateAsset::objectCount() const {
    return m_plan->objects.size();
}

// front() relies on the parser refusing an empty object list.
const std::string& TemplateAsset::rootName() const {
    return m_plan->objects.front().name;
}

STG_REGISTER_TYPE(engine::TemplateAsset, engine::Asset, "engine.TemplateAsset");

}  // namespace engine
