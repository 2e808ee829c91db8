/*
 * Binds a UI object to an instantiated template and runs its life-cycle steps in a fixed order.
 * InitUIBase checks the owner and its table, takes over the table's references, stores the record
 * and then runs the initialisation steps. After that, control arrives through four delegates set
 * on the table, each leading to a private method here that calls the virtual steps. The getters
 * read Refs, so they give null once their target is gone.
 */
#include "ui/panels/UIBase.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "ui/panels/BasePanel.h"
#include "ui/panels/BaseView.h"
#include "ui/panels/BaseWindow.h"
#include "ui/panels/LumoFactory.h"
#include "ui/panels/PanelMgr.h"
#include "ui/panels/UIBindCDETable.h"
#include "ui/panels/detail/ExceptionText.h"

STG_REGISTER_TYPE(LumoFramework::UIBase, engine::Object, "LumoFramework.UIBase");
STG_REGISTER_TYPE(LumoFramework::BaseComponent, LumoFramework::UIBase,
                  "LumoFramework.BaseComponent");
STG_REGISTER_TYPE(LumoFramework::BaseWindow, LumoFramework::UIBase, "LumoFramework.BaseWindow");
// UIBindHelper recognises a panel by comparing its CodeType with UIType::Of<BasePanel>(). Without
// this registration that handle is none, and no record would count as a panel.
STG_REGISTER_TYPE(LumoFramework::BasePanel, LumoFramework::BaseWindow, "LumoFramework.BasePanel");
STG_REGISTER_TYPE(LumoFramework::BaseView, LumoFramework::BaseWindow, "LumoFramework.BaseView");

namespace LumoFramework {

UIBase::~UIBase() = default;

bool UIBase::ActiveSelf() const {
    const engine::SceneObject* owner = m_OwnerObject.Get();
    return owner != nullptr && owner->activeSelf();
}

void UIBase::SetActive(bool value) {
    if (engine::SceneObject* owner = m_OwnerObject.Get()) owner->SetActive(value);
}

const std::string& UIBase::UIPkgName() const {
    // The getter returns a reference, so the empty fallback must outlive the call.
    static const std::string none;
    return m_UIBindVo ? m_UIBindVo->PkgName : none;
}

const std::string& UIBase::UIResName() const {
    static const std::string none;
    return m_UIBindVo ? m_UIBindVo->ResName : none;
}

UIBindCDETable* UIBase::CDETable() const {
    return m_CDETable.Get();
}
LumoBind::UIBindComponentTable* UIBase::ComponentTable() const {
    return m_ComponentTable.Get();
}
LumoBind::UIBindDataTable* UIBase::DataTable() const {
    return m_DataTable.Get();
}
LumoBind::UIBindEventTable* UIBase::EventTable() const {
    return m_EventTable.Get();
}

bool UIBase::InitUIBase(const LumoFramework::UIBindVo& uiBindVo, engine::SceneObject* ownerObject) {
    if (ownerObject == nullptr) {
        engine::Log::Error("null对象无法初始化");
        return false;
    }
    m_OwnerObject = engine::Ref<engine::SceneObject>(ownerObject);
    m_OwnerRect =
        engine::Ref<engine::RectTransform>(ownerObject->GetComponent<engine::RectTransform>());
    UIBindCDETable* table = ownerObject->GetComponent<UIBindCDETable>();
    m_CDETable = engine::Ref<UIBindCDETable>(table);
    if (table == nullptr) {
        engine::Log::Error(ownerObject->name() + " 没有UIBindCDETable组件 这是必须的");
        return false;
    }
    m_ComponentTable = table->ComponentTable;
    m_DataTable = table->DataTable;
    m_EventTable = table->EventTable;
    m_UIBaseInit = true;
    m_UIBindVo = uiBindVo;
    m_PanelMgr = PanelMgr::Inst();
    // Must come before UIBaseInitialize: binding a different object clears the table's delegates,
    // so binding afterwards would erase the ones just set.
    table->BindUIBase(this);
    UIBaseInitialize();
    return true;
}

void UIBase::UIBaseInitialize() {
    UIBindCDETable* table = m_CDETable.Get();
    // Set ahead of the steps below, so a step that throws still leaves start and destroy
    // forwarded.
    table->UIBaseStart = [this] { UIBaseStart(); };
    table->UIBaseOnDestroy = [this] { UIBaseOnDestroy(); };
    try {
        SealedInitialize();
        UIBind();
        Initialize();
        // The enable and disable delegates are not set yet, so a flag changed during Initialize is
        // seen once, here: after SetActive(false) in Initialize, only this OnDisable runs.
        if (ActiveSelf()) {
            OnEnable();
        } else {
            OnDisable();
        }
    } catch (...) {
        engine::Log::Error(detail::FullExceptionText(std::current_exception()), this);
        throw;
    }
    // The steps above may have destroyed the owner at once; its table is then gone.
    table = m_CDETable.Get();
    if (table == nullptr) return;
    table->UIBaseOnEnable = [this] { UIBaseOnEnable(); };
    table->UIBaseOnDisable = [this] { UIBaseOnDisable(); };
}

void UIBase::UIBaseStart() {
    SealedStart();
    Start();
}

void UIBase::UIBaseOnEnable() {
    OnEnable();
}

void UIBase::UIBaseOnDisable() {
    OnDisable();
}

void UIBase::UIBaseOnDestroy() {
    UnUIBind();
    OnDestroy();
    SealedOnDestroy();
    LumoFactory::Destroy(this);
}

}  // namespace LumoFramework
