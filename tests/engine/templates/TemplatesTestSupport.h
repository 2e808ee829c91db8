#pragma once
// Shared fixtures for the template tests: a fresh player per test, a small asset resolver and the
// stored classes the templates name.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Value.h"
#include "engine/templates/FieldVisitor.h"
#include "engine/templates/OrderedDictionary.h"
#include "engine/templates/Sprite.h"
#include "engine/templates/TemplateAsset.h"
#include "tests/support/PlayerTest.h"
#include "tests/support/Trace.h"

namespace templatestest {

using Json = nlohmann::ordered_json;

// Hooks received by Recorders.
using stg_test::TakeTrace;
using stg_test::Trace;

class Label : public engine::Component {
public:
    void VisitFields(engine::FieldVisitor& visitor) override {
        Component::VisitFields(visitor);
        visitor.Field("m_Text", m_Text);
        visitor.Field("m_Color", m_Color);
    }
    std::string m_Text;
    engine::Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
};

// Stored by value inside Panel.
struct SplitData {
    void VisitFields(engine::FieldVisitor& visitor) {
        visitor.Field("Panel", Panel);
        visitor.Field("AllCommonView", AllCommonView);
    }
    engine::Ref<engine::SceneObject> Panel;
    std::vector<engine::Ref<engine::RectTransform>> AllCommonView;
};

class Panel : public engine::Component {
public:
    enum class Mood : std::int32_t { Calm = 0, Busy = 7 };

    void VisitFields(engine::FieldVisitor& visitor) override {
        Component::VisitFields(visitor);
        visitor.Field("NodeAlert", NodeAlert);
        visitor.Field("Title", Title);
        visitor.Field("Labels", Labels);
        visitor.Field("Binds", Binds);
        visitor.Field("Logo", Logo);
        visitor.Field("External", External);
        visitor.Field("Count", Count);
        visitor.Field("Caption", Caption);
        visitor.Field("Ratio", Ratio);
        visitor.Field("State", State);
        visitor.Field("Split", Split);
    }

    engine::Ref<engine::SceneObject> NodeAlert;
    engine::Ref<Label> Title;
    std::vector<engine::Ref<Label>> Labels;
    engine::OrderedDictionary<std::string, engine::Ref<engine::Component>> Binds;
    engine::Ref<engine::Sprite> Logo;
    engine::Ref<engine::Object> External;
    std::int32_t Count = 7;
    std::string Caption = "initial";
    float Ratio = 0.5f;
    Mood State = Mood::Calm;
    SplitData Split;
};

// Records its hooks, and in Awake what it could see of its copy.
class Recorder : public engine::Component {
public:
    void Awake() override;
    void OnEnable() override { Trace().push_back(name() + ".OnEnable"); }
    void Start() override { Trace().push_back(name() + ".Start"); }
    void OnDisable() override { Trace().push_back(name() + ".OnDisable"); }
    void OnDestroy() override { Trace().push_back(name() + ".OnDestroy"); }

    // Seen in Awake: the children of its object and the text of the first Label below it.
    std::size_t childrenAtAwake = 0;
    std::string labelTextAtAwake;
    bool panelTitleSetAtAwake = false;
};

// Polymorphic stored values: a root class and a few value cells.
class Cell {
public:
    virtual ~Cell() = default;
    virtual void VisitFields(engine::FieldVisitor&) {}
};
class IntCell : public Cell {
public:
    void VisitFields(engine::FieldVisitor& visitor) override { visitor.Field("m_Value", m_Value); }
    std::int32_t m_Value = 0;
};
class TextCell : public Cell {
public:
    void VisitFields(engine::FieldVisitor& visitor) override { visitor.Field("m_Value", m_Value); }
    std::string m_Value;
};
class LongListCell : public Cell {
public:
    void VisitFields(engine::FieldVisitor& visitor) override { visitor.Field("m_Value", m_Value); }
    std::vector<std::int64_t> m_Value;
};
class Vector3Cell : public Cell {
public:
    void VisitFields(engine::FieldVisitor& visitor) override { visitor.Field("m_Value", m_Value); }
    engine::Vector3 m_Value;
};

class DataTable : public engine::Component {
public:
    void VisitFields(engine::FieldVisitor& visitor) override {
        Component::VisitFields(visitor);
        visitor.Field("m_DataDic", m_DataDic);
        visitor.Field("m_Values", m_Values);
        visitor.Field("m_Flags", m_Flags);
    }
    engine::OrderedDictionary<std::string, std::unique_ptr<Cell>> m_DataDic;
    std::vector<engine::Value> m_Values;
    std::vector<bool> m_Flags;
};

// A hierarchy that names its classes by a stored number ("kind"), not by registered name.
class Shape {
public:
    virtual ~Shape() = default;
    virtual std::int32_t Kind() const = 0;
    virtual void VisitFields(engine::FieldVisitor& visitor) {
        std::int32_t kind = Kind();
        visitor.Field("kind", kind);
    }
    // 0: a Circle, 1: a Note; another kind refuses the stored data.
    static std::unique_ptr<Shape> CreateStored(engine::FieldVisitor& visitor);
};
class Circle : public Shape {
public:
    std::int32_t Kind() const override { return 0; }
    void VisitFields(engine::FieldVisitor& visitor) override {
        Shape::VisitFields(visitor);
        visitor.Field("radius", radius);
    }
    float radius = 1.0f;
};
class Note : public Shape {
public:
    std::int32_t Kind() const override { return 1; }
    void VisitFields(engine::FieldVisitor& visitor) override {
        Shape::VisitFields(visitor);
        visitor.Field("text", text);
    }
    std::optional<std::string> text;  // none and "" are two values
};

class ShapeHolder : public engine::Component {
public:
    void VisitFields(engine::FieldVisitor& visitor) override {
        Component::VisitFields(visitor);
        visitor.Field("m_Shape", m_Shape);
        visitor.Field("m_Shapes", m_Shapes);
        visitor.Field("m_Limit", m_Limit);
    }
    std::unique_ptr<Shape> m_Shape;
    std::vector<std::unique_ptr<Shape>> m_Shapes;
    std::optional<std::int32_t> m_Limit = 3;
};

// Checks its own value while it is read: a percentage above 100 throws.
class Gauge : public engine::Component {
public:
    void VisitFields(engine::FieldVisitor& visitor) override;
    std::int32_t m_Percent = 0;
};

// Stores a field that it does not read back (a field a class stores only while it is saved).
class Conditional : public engine::Component {
public:
    void VisitFields(engine::FieldVisitor& visitor) override {
        Component::VisitFields(visitor);
        visitor.Field("m_Kept", m_Kept);
        if (!visitor.isReading()) visitor.Field("m_SavedOnly", m_SavedOnly);
    }
    std::int32_t m_Kept = 0;
    std::int32_t m_SavedOnly = 0;
};

// Refuses, through the visitor, a negative value read into it.
class Checked : public engine::Component {
public:
    void VisitFields(engine::FieldVisitor& visitor) override {
        Component::VisitFields(visitor);
        visitor.Field("m_Count", m_Count);
        if (visitor.isReading() && m_Count < 0) visitor.Fail("the count must not be negative");
    }
    std::int32_t m_Count = 0;
};

// Cannot be created: its constructor throws.
class Fragile : public engine::Component {
public:
    Fragile();
};

// Resolves asset paths from a map the test fills.
class MapResolver : public engine::AssetResolver {
public:
    engine::Sprite& AddSprite(std::string path, engine::Vector2 size);
    engine::Object* ResolveAsset(std::string_view path) override;

private:
    std::map<std::string, std::unique_ptr<engine::Sprite>, std::less<>> m_sprites;
};

class TemplatesTest : public stg_test::PlayerTest {
protected:
    TemplatesTest();

    // A template named "Form" whose log lines name "Form.json", resolving through `resolver`.
    std::unique_ptr<engine::TemplateAsset> Load(const Json& document,
                                                std::string source = "Form.json");
    std::size_t RootCount() const;

    engine::ScopedLogCapture log;
    std::shared_ptr<MapResolver> resolver = std::make_shared<MapResolver>();
};

}  // namespace templatestest
