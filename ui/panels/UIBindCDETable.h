#pragma once
// UIBindCDETable: the component the code generator puts on the root of every UI template and on
// the root of every UI object nested inside one. It carries the template's three lookup tables,
// the package and resource name of its registration record, the tables of the UI objects nested
// directly inside it, and a panel's view layout; at run time it holds the UI object bound to it,
// the nested UI objects by name, and forwards its object's enable, start, disable and destroy
// to the UI object through four delegates that the UI object sets.
//
// The UI objects are held by their engine identity (Ref): one that is gone reads as none, is
// never forwarded to, and its name may be registered again. The factory hands each UI object it
// creates to the table it binds it to (KeepUIBase), which frees it when the table itself goes,
// after the destroy notification: a UI object lives exactly as long as its scene object.
//
// Stored form: {"ComponentTable": ref, "DataTable": ref, "EventTable": ref, "PkgName": text,
// "ResName": text, "AllChildCdeTable": [ref], "IsSplitData": bool, "PanelSplitData": {...}}.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/templates/OrderedDictionary.h"
#include "ui/binding/UIBindComponentTable.h"
#include "ui/binding/UIBindDataTable.h"
#include "ui/binding/UIBindEventTable.h"
#include "ui/binding/UIBindTypeMismatch.h"
#include "ui/panels/UIBase.h"
#include "ui/panels/UIPanelSplitData.h"

namespace LumoFramework {

class UIBindCDETable final : public engine::Component {
public:
    using Action = std::function<void()>;

    // ---- Stored in the template -----------------------------------------------------------------
    engine::Ref<LumoBind::UIBindComponentTable> ComponentTable;
    engine::Ref<LumoBind::UIBindDataTable> DataTable;
    engine::Ref<LumoBind::UIBindEventTable> EventTable;
    std::string PkgName;
    std::string ResName;
    // Tables of the UI objects nested directly inside this one; deeper ones are listed by their
    // own parent's table.
    std::vector<engine::Ref<UIBindCDETable>> AllChildCdeTable;
    // Marks a panel template that carries split view data; not read at run time.
    bool IsSplitData = false;
    UIPanelSplitData PanelSplitData;

    // ---- Forwarded life cycle, set by the bound UI object -------------------------------------
    // Each runs when the engine sends the notification, while the bound UI object lives; an
    // unset one is skipped. An exception is logged and raised again.
    Action UIBaseOnEnable;
    Action UIBaseStart;
    Action UIBaseOnDisable;
    Action UIBaseOnDestroy;

    // ---- The bound UI object and the nested ones ------------------------------------------------
    // Binds the UI object; one already bound is logged and replaced, and its delegates are
    // dropped with it.
    void BindUIBase(UIBase* uiBase);
    UIBase* BoundUIBase() const { return m_UIBase.Get(); }
    // Takes a UI object over: the table frees it when it is destroyed itself (also one that a
    // later BindUIBase replaced).
    void KeepUIBase(std::unique_ptr<UIBase> uiBase);
    // Registers a nested UI object under its scene object's name; a name taken by a living one is
    // logged and keeps the first.
    void AddUIBase(std::string_view uiName, UIBase* uiBase);
    // The nested UI object of that name; none, logged, when there is none (or it is gone).
    UIBase* FindUIBase(std::string_view uiName) const;
    // The same as a `T`; UIBindTypeMismatch when it is another class.
    template <class T>
    T* FindUIBase(std::string_view uiName) const {
        static_assert(std::is_base_of_v<UIBase, T>, "nested objects are UI objects");
        return LumoBind::detail::EntryAs<T>(uiName, FindUIBase(uiName));
    }

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void VisitFields(engine::FieldVisitor& visitor) override;

private:
    void Forward(const Action& action) const;

    engine::Ref<UIBase> m_UIBase;
    std::vector<std::unique_ptr<UIBase>> m_OwnedUIBase;
    std::unordered_map<std::string, engine::Ref<UIBase>,
                       engine::detail::DictionaryHash<std::string>, std::equal_to<>>
        m_AllChildUIBase;
};

}  // namespace LumoFramework
