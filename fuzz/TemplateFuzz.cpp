// Fuzzes the loading of templates, with classes whose stored fields have every kind a field can
// have. A template that instantiates saves as a document that loads, instantiates and saves as
// the same document again; a copy of the instance, made field by field, saves as that document
// too (but for its root's name).

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateAsset.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz_template {

using Json = nlohmann::ordered_json;

// Held through `std::unique_ptr<Cell>`, so the concrete class behind a pointer can differ from the
// declared one. It has no fields itself, and the virtual destructor lets the owner delete a
// derived cell through the base.
class Cell {
public:
    virtual ~Cell() = default;
    virtual void VisitFields(engine::FieldVisitor&) {}
};

class NumberCell : public Cell {
public:
    void VisitFields(engine::FieldVisitor& visitor) override {
        visitor.Field("n", n);
        visitor.Field("d", d);
    }
    std::int32_t n = 0;
    double d = 0.0;
};

// Owns further cells, and one of those may be another ListCell, so loading, saving and copying can
// nest as deep as the input asks.
class ListCell : public Cell {
public:
    void VisitFields(engine::FieldVisitor& visitor) override {
        visitor.Field("items", items);
        visitor.Field("named", named);
    }
    std::vector<std::unique_ptr<Cell>> items;
    engine::OrderedDictionary<std::string, std::unique_ptr<Cell>> named;
};

// A plain value without a base class or a registration. Unlike `cell` it can't be null, and its
// type is known where the field is declared.
struct Inner {
    void VisitFields(engine::FieldVisitor& visitor) {
        visitor.Field("a", a);
        visitor.Field("b", b);
    }
    std::uint8_t a = 0;
    std::vector<std::string> b;
};

// A member takes part only if VisitFields names it, so a new kind of field needs both the member
// and its line there. The base class's fields are visited first.
class Fields : public engine::Component {
public:
    // The gap is deliberate input space: 1 and 2 fit the `std::int16_t` but match no enumerator.
    enum class Mood : std::int16_t { Calm = 0, Busy = 3 };

    void VisitFields(engine::FieldVisitor& visitor) override {
        Component::VisitFields(visitor);
        visitor.Field("flag", flag);
        visitor.Field("small", small);
        visitor.Field("large", large);
        visitor.Field("ratio", ratio);
        visitor.Field("text", text);
        visitor.Field("position", position);
        visitor.Field("tint", tint);
        visitor.Field("turn", turn);
        visitor.Field("value", value);
        visitor.Field("values", values);
        visitor.Field("object", object);
        visitor.Field("other", other);
        visitor.Field("components", components);
        visitor.Field("table", table);
        visitor.Field("cell", cell);
        visitor.Field("mood", mood);
        visitor.Field("inner", inner);
    }

    bool flag = false;
    std::int8_t small = 0;
    // Reaches past what a double holds exactly: 9007199254740993 passed through one would become
    // 9007199254740992.
    std::uint64_t large = 0;
    float ratio = 0.0f;
    std::string text;
    engine::Vector3 position;
    engine::Color tint;
    engine::Quaternion turn;
    engine::Value value;
    std::vector<engine::Value> values;
    engine::Ref<engine::SceneObject> object;
    engine::Ref<Fields> other;
    std::vector<engine::Ref<engine::Component>> components;
    engine::OrderedDictionary<std::string, engine::Value> table;
    std::unique_ptr<Cell> cell;
    Mood mood = Mood::Calm;
    Inner inner;
};

STG_REGISTER_TYPE(fuzz_template::Cell, void, "fuzz.Cell");
STG_REGISTER_TYPE(fuzz_template::NumberCell, fuzz_template::Cell, "fuzz.NumberCell");
STG_REGISTER_TYPE(fuzz_template::ListCell, fuzz_template::Cell, "fuzz.ListCell");
STG_REGISTER_TYPE(fuzz_template::Fields, engine::Component, "fuzz.Fields");

// The saved document with the root named as in `named`.
Json WithRootName(Json document, const Json& named) {
    // Only the root's name is replaced, so a differing child name still fails the comparison.
    // `named` is const and must already hold this path, since reading a missing key inserts
    // nothing there. `document` is a copy, so the caller's stays as it was.
    document["objects"][0]["name"] = named["objects"][0]["name"];
    return document;
}

}  // namespace fuzz_template

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz_template::Json;
    // Declared first so that it outlives the asset, and made anew for each input.
    engine::Player player;
    const std::unique_ptr<engine::TemplateAsset> asset = engine::TemplateAsset::FromBytes(
        stg_fuzz::AsText(data, size), "Fuzzed", nullptr, "fuzzed.json");
    // Refusing the input is a valid outcome here and below; once an instance exists, every later
    // failure breaks a property.
    if (asset == nullptr) return 0;
    engine::SceneObject* instance = engine::Instantiate(*asset);
    if (instance == nullptr) return 0;

    const std::optional<Json> saved = engine::SaveTemplate(*instance);
    stg_fuzz::Check(saved.has_value(), "an instance saves");
    const std::unique_ptr<engine::TemplateAsset> reloaded =
        engine::TemplateAsset::FromJson(*saved, "Saved", nullptr, "saved.json");
    stg_fuzz::Check(reloaded != nullptr, "a saved document loads");
    engine::SceneObject* second = engine::Instantiate(*reloaded);
    stg_fuzz::Check(second != nullptr, "a saved document instantiates");
    const std::optional<Json> savedAgain = engine::SaveTemplate(*second);
    // `has_value()` comes first so that an empty result fails the check without being
    // dereferenced. Key order counts too, as `ordered_json` compares objects in sequence.
    stg_fuzz::Check(
        savedAgain.has_value() && fuzz_template::WithRootName(*savedAgain, *saved) == *saved,
        "a saved document saves as itself again");

    // Copies the live object directly, with no document in between, so this tests a different path
    // from the reload above against the same `saved`.
    engine::SceneObject* copy = engine::Instantiate(*instance);
    stg_fuzz::Check(copy != nullptr, "an instance copies");
    const std::optional<Json> savedCopy = engine::SaveTemplate(*copy);
    stg_fuzz::Check(
        savedCopy.has_value() && fuzz_template::WithRootName(*savedCopy, *saved) == *saved,
        "a copy saves as its original");
    return 0;
}
