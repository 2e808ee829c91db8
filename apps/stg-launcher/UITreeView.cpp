/*
 * Turns the live scene's UI into indented text lines by walking the object tree, changing nothing
 * in it. UITreeLines finds the layer root and its layers, and passes each child that has a
 * UIBindCDETable to AddUIObject, which walks everything below it and appends to the shared list of
 * lines. Depth counts nested UI objects and lists, not scene levels, so plain container objects
 * leave no trace in the output.
 */
#include "apps/stg-launcher/UITreeView.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LoopScrollRect.h"
#include "engine/ui/Text.h"
#include "foundation/TransformExtensions.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/PanelMgr.h"
#include "ui/panels/UIBindCDETable.h"

namespace {

using LumoFramework::UIBindCDETable;

std::string Indent(std::size_t depth) {
    return std::string(2 * depth, ' ');
}

// The first match wins; a bound object that is neither a panel nor a view counts as a component.
std::string_view KindOf(const UIBindCDETable& table) {
    const LumoFramework::UIBase* ui = table.BoundUIBase();
    if (ui == nullptr) return "unbound";
    if (dynamic_cast<const LumoFramework::BasePanel*>(ui) != nullptr) return "panel";
    if (dynamic_cast<const LumoFramework::BaseView*>(ui) != nullptr) return "view";
    return "component";
}

// A layer is a child of the layer root named "Layer<number>-<name>".
bool IsLayer(const engine::SceneObject& object) {
    const std::string_view name = object.name();
    // The length test comes first so that name[5] exists. "Layer3-Panel" passes, while "Layer" and
    // "LayerTop" do not; the dash itself is not checked.
    return name.size() > 5 && name.substr(0, 5) == "Layer" && name[5] >= '0' && name[5] <= '9';
}

// "items 3-7 of 300" (counted from 1), "empty" without items or present cells.
std::string ListWindow(const engine::LoopScrollRect& list) {
    // itemStart counts from 0 and itemEnd is one past the last item, so just the start needs the +
    // 1: 2 and 7 become "items 3-7".
    if (list.totalCount() <= 0 || list.itemEnd() <= list.itemStart()) return "empty";
    return "items " + std::to_string(list.itemStart() + 1) + "-" + std::to_string(list.itemEnd()) +
           " of " + std::to_string(list.totalCount());
}

// The UI object at `object` and what it shows, nested UI objects with their own lines. The walk
// keeps its own stack: a deep template cannot exhaust the call stack.
void AddUIObject(engine::SceneObject& object, const UIBindCDETable& table, std::size_t depth,
                 std::vector<std::string>& lines) {
    struct Pending {
        engine::Transform* node;
        std::size_t depth;  // of the lines of the UI object it belongs to
    };
    std::vector<Pending> pending;
    // Writes a UI object's own line and queues its children one level deeper. It serves the
    // starting object as well as the nested ones.
    const auto header = [&](engine::SceneObject& ui, const UIBindCDETable& uiTable,
                            std::size_t level) {
        const bool shown = ui.activeInHierarchy();
        lines.push_back(Indent(level) + ui.name() + "  " + std::string(KindOf(uiTable)) + "  " +
                        (shown ? "shown" : "hidden"));
        // Nothing below a hidden object is queued, so its line stands alone.
        if (!shown) return;
        engine::Transform* transform = ui.transform();
        // Pushed last to first, so that the stack hands the first child back first and the lines
        // follow the tree order. Counting down to i > 0 keeps the unsigned index from wrapping,
        // also with no children.
        for (std::size_t i = transform->childCount(); i > 0; --i)
            pending.push_back({transform->GetChild(i - 1), level + 1});
    };
    header(object, table, depth);
    while (!pending.empty()) {
        // A copy, because the pushes further down may move the vector's storage.
        const Pending next = pending.back();
        pending.pop_back();
        engine::SceneObject* node = next.node->sceneObject();
        // Skips the node together with everything below it, as its children have not been queued
        // yet.
        if (!node->activeInHierarchy()) continue;
        if (const auto* nested = node->GetComponent<UIBindCDETable>()) {
            header(*node, *nested, next.depth);
            // The header has already queued the children at their deeper level; going on would
            // queue them twice.
            continue;
        }
        // Uses the depth of the owning UI object, so a text several containers down still stands
        // directly under its panel or view.
        for (const engine::TextGraphic* text : node->GetComponents<engine::TextGraphic>())
            lines.push_back(Indent(next.depth) + node->name() + ": " + text->shownText());
        // A recycled list holds cells for its window only: say which items they are, and nest
        // them under that line.
        std::size_t childDepth = next.depth;
        if (const auto* list = node->GetComponent<engine::LoopScrollRect>()) {
            lines.push_back(Indent(next.depth) + node->name() + "  list  " + ListWindow(*list));
            ++childDepth;
        }
        for (std::size_t i = next.node->childCount(); i > 0; --i)
            pending.push_back({next.node->GetChild(i - 1), childDepth});
    }
}

}  // namespace

std::optional<std::vector<std::string>> UITreeLines() {
    engine::SceneObject* root = engine::SceneObject::Find(LumoFramework::PanelMgr::UIRootName);
    // No value means there is no UI yet and the caller shows the launch form. A root without
    // layers still gives one line, which is enough to replace the form.
    if (root == nullptr) return std::nullopt;
    auto* canvas = root->GetComponentInChildren<engine::Canvas>();
    if (canvas == nullptr) return std::nullopt;
    engine::Transform* layerRoot = LumoFramework::TransformExtensions::FindChildByName(
        canvas->transform(), LumoFramework::PanelMgr::UILayerRootName);
    if (layerRoot == nullptr) return std::nullopt;

    std::vector<std::string> lines{root->name()};
    // Goes last to first, since later siblings are drawn in front. The order comes from the
    // siblings' positions, not from the number in a layer's name.
    for (std::size_t i = layerRoot->childCount(); i > 0; --i) {
        engine::SceneObject* layer = layerRoot->GetChild(i - 1)->sceneObject();
        if (!IsLayer(*layer)) continue;
        // Written before its children are looked at, so an empty layer is listed too.
        lines.push_back(Indent(1) + layer->name());
        engine::Transform* layerTransform = layer->transform();
        for (std::size_t k = layerTransform->childCount(); k > 0; --k) {
            engine::SceneObject* child = layerTransform->GetChild(k - 1)->sceneObject();
            // A child without a table is passed over along with its subtree. Panels start at depth
            // 2, below the root at 0 and the layer at 1.
            if (const auto* table = child->GetComponent<UIBindCDETable>())
                AddUIObject(*child, *table, 2, lines);
        }
    }
    return lines;
}
