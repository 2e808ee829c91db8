/*
 * Holds the non-inline parts of the fixtures that template tests load: hook recording, checks made
 * during reading, and an asset lookup. Load hands a JSON document and the shared resolver to
 * TemplateAsset::FromJson, so sprites a test adds to that resolver can be found by path. The
 * registrations at the end tie each stored class to its base and its "tests." name.
 */
#include "TemplatesTestSupport.h"

#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"

namespace templatestest {

void Recorder::Awake() {
    Trace().push_back(name() + ".Awake");
    childrenAtAwake = transform()->childCount();
    // Nothing found leaves the text empty, the same as a Label with empty text.
    if (const auto* label = GetComponentInChildren<Label>(true)) labelTextAtAwake = label->m_Text;
    if (const auto* panel = GetComponentInParent<Panel>(true)) {
        panelTitleSetAtAwake = panel->Title.Get() != nullptr;
    }
}

void Gauge::VisitFields(engine::FieldVisitor& visitor) {
    Component::VisitFields(visitor);
    visitor.Field("m_Percent", m_Percent);
    // Runs after the field is read, so 100 passes and 101 throws; saving is not checked.
    if (visitor.isReading() && m_Percent > 100) throw std::out_of_range("percent above 100");
}

std::unique_ptr<Shape> Shape::CreateStored(engine::FieldVisitor& visitor) {
    // Starts at a kind no branch accepts, so a kind left unread ends in Fail.
    std::int32_t kind = -1;
    visitor.Field("kind", kind);
    if (kind == 0) return std::make_unique<Circle>();
    if (kind == 1) return std::make_unique<Note>();
    visitor.Fail("no shape of kind " + std::to_string(kind));
    return nullptr;
}

Fragile::Fragile() {
    throw std::runtime_error("fragile");
}

engine::Sprite& MapResolver::AddSprite(std::string path, engine::Vector2 size) {
    // Names the sprite after the last slash: "ui/logo" gives "logo". Without a slash, rfind
    // returns npos, npos + 1 wraps to 0, and the whole path is the name.
    auto sprite = std::make_unique<engine::Sprite>(path.substr(path.rfind('/') + 1), size);
    sprite->SetAssetPath(path);
    engine::Sprite& added = *sprite;
    // Adding a path again destroys its earlier sprite and invalidates references to it.
    m_sprites[std::move(path)] = std::move(sprite);
    return added;
}

engine::Object* MapResolver::ResolveAsset(std::string_view path) {
    auto it = m_sprites.find(path);
    return it == m_sprites.end() ? nullptr : it->second.get();
}

TemplatesTest::TemplatesTest() {
    TakeTrace();
}

std::unique_ptr<engine::TemplateAsset> TemplatesTest::Load(const Json& document,
                                                           std::string source) {
    return engine::TemplateAsset::FromJson(document, "Form", resolver, std::move(source));
}

std::size_t TemplatesTest::RootCount() const {
    return engine::SceneManager::GetActiveScene()->rootCount();
}

STG_REGISTER_TYPE(templatestest::Label, engine::Component, "tests.Label");
STG_REGISTER_TYPE(templatestest::Panel, engine::Component, "tests.Panel");
STG_REGISTER_TYPE(templatestest::Recorder, engine::Component, "tests.Recorder");
STG_REGISTER_TYPE(templatestest::DataTable, engine::Component, "tests.DataTable");
STG_REGISTER_TYPE(templatestest::Gauge, engine::Component, "tests.Gauge");
STG_REGISTER_TYPE(templatestest::Fragile, engine::Component, "tests.Fragile");
STG_REGISTER_TYPE(templatestest::Conditional, engine::Component, "tests.Conditional");
STG_REGISTER_TYPE(templatestest::Checked, engine::Component, "tests.Checked");
STG_REGISTER_TYPE(templatestest::ShapeHolder, engine::Component, "tests.ShapeHolder");
// Cell is a root without a base, hence void.
STG_REGISTER_TYPE(templatestest::Cell, void, "tests.Cell");
STG_REGISTER_TYPE(templatestest::IntCell, templatestest::Cell, "tests.IntCell");
STG_REGISTER_TYPE(templatestest::TextCell, templatestest::Cell, "tests.TextCell");
STG_REGISTER_TYPE(templatestest::LongListCell, templatestest::Cell, "tests.LongListCell");
STG_REGISTER_TYPE(templatestest::Vector3Cell, templatestest::Cell, "tests.Vector3Cell");

}  // namespace templatestest
