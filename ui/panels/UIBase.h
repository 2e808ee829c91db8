#pragma once
// UIBase: the abstract base of every UI object (panel, view, component). A UI object is a plain
// engine object, not a component: it is bound to one instantiated template (its owner object)
// through the template's UIBindCDETable, which forwards the owner's engine notifications to it and
// owns it (the factory hands the object over: docs/ui-objects.md). Everything here that names a
// scene object or a component holds it by Ref, so a UI object never points at what is gone.
//
// The generated classes of the hot-loaded game derive from the leaves of this tree and are
// registered with the engine's type registry (docs/ui-codegen.md), which creates them with no
// arguments from their record's CreatorType. BaseComponent is the leaf for objects that are
// neither panels nor views; the windows are in BaseWindow.h.
//
// Life of a UI object, each stage once except enable and disable:
//
//   | stage       | when                                         | steps run |
//   |-------------|----------------------------------------------|----------------------------------|
//   | constructed | by the factory, from CreatorType             | | | initialised | InitUIBase |
//   SealedInitialize, UIBind,        | |             | | Initialize, then OnEnable or     | | | |
//   OnDisable by the owner's own flag| | started     | the owner's first frame | SealedStart, Start
//   | | enabled     | the owner becomes active in the hierarchy    | OnEnable | | disabled    | the
//   owner stops being active                 | OnDisable                        | | destroyed   |
//   the owner is destroyed                       | UnUIBind, OnDestroy,             | | | |
//   SealedOnDestroy, then the        | |             | | template's reference goes back   |
//
// An exception thrown by a step during initialisation is logged and thrown on to the creator;
// the object is then still started and destroyed through its table, but later enables and
// disables are not forwarded. The steps named Sealed... are the framework's own: the framework's
// leaf classes make them final. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "ui/panels/UIBindVo.h"

namespace LumoBind {
class UIBindComponentTable;
class UIBindDataTable;
class UIBindEventTable;
}  // namespace LumoBind

namespace LumoFramework {

class PanelMgr;
class UIBindCDETable;

class UIBase : public engine::Object {
public:
    ~UIBase() override;

    // ---- The owner --------------------------------------------------------------------------
    // The template instance that carries this object; none when it is gone or binding failed.
    engine::SceneObject* OwnerObject() const { return m_OwnerObject.Get(); }
    // The owner's rectangle.
    engine::RectTransform* OwnerRect() const { return m_OwnerRect.Get(); }
    // The owner's own active flag (not the one inherited from its parents); false without owner.
    bool ActiveSelf() const;
    // Sets the owner's own active flag; does nothing without owner.
    void SetActive(bool value);

    // ---- Binding ------------------------------------------------------------------------------
    // InitUIBase has passed its checks.
    bool UIBaseInit() const { return m_UIBaseInit; }
    // The record's names; empty when binding failed (no record was stored).
    const std::string& UIPkgName() const;
    const std::string& UIResName() const;

    // ---- The framework's own ------------------------------------------------------------------
    // Binds the object to `ownerObject` and its UIBindCDETable and initialises it (the steps in
    // the table above). False with an error line when the object is missing or carries no table.
    // Called once per object, by the factory.
    bool InitUIBase(const LumoFramework::UIBindVo& uiBindVo, engine::SceneObject* ownerObject);
    // A copy of the record; none when binding failed.
    std::optional<LumoFramework::UIBindVo> UIBindVo() const { return m_UIBindVo; }

protected:
    UIBase() = default;

    // The owner's tables, none before binding.
    UIBindCDETable* CDETable() const;
    LumoBind::UIBindComponentTable* ComponentTable() const;
    LumoBind::UIBindDataTable* DataTable() const;
    LumoBind::UIBindEventTable* EventTable() const;

    // ---- Extension points for generated and game classes (empty by default) --------------------
    virtual void UIBind() {}
    virtual void Initialize() {}
    virtual void Start() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void UnUIBind() {}
    virtual void OnDestroy() {}
    // ---- The framework's own steps (final in its leaf classes) --------------------------------
    virtual void SealedInitialize() {}
    virtual void SealedStart() {}
    virtual void SealedOnDestroy() {}

    // The panel manager, captured when the object is bound; none when the singleton registry
    // was closed at that moment.
    std::shared_ptr<PanelMgr> m_PanelMgr;

private:
    // The steps the table runs for the owner's notifications.
    void UIBaseInitialize();
    void UIBaseStart();
    void UIBaseOnEnable();
    void UIBaseOnDisable();
    void UIBaseOnDestroy();

    engine::Ref<UIBindCDETable> m_CDETable;
    engine::Ref<LumoBind::UIBindComponentTable> m_ComponentTable;
    engine::Ref<LumoBind::UIBindDataTable> m_DataTable;
    engine::Ref<LumoBind::UIBindEventTable> m_EventTable;
    engine::Ref<engine::SceneObject> m_OwnerObject;
    engine::Ref<engine::RectTransform> m_OwnerRect;
    bool m_UIBaseInit = false;
    std::optional<LumoFramework::UIBindVo> m_UIBindVo;
};

class BaseComponent : public UIBase {
protected:
    void SealedInitialize() final {}
    void SealedStart() final {}
    void SealedOnDestroy() final {}
};

}  // namespace LumoFramework
