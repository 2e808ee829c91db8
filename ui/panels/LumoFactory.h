#pragma once
// LumoFactory: turns a registration record (UIBindVo.h) into a live UI object. It instantiates
// the record's template through LumoLoadHelper, creates the UI objects of the template's nested
// UIBindCDETables, then the record's own class, binds each to its scene object
// (UIBase::InitUIBase) and places the result under a parent (the panel manager's Cache layer
// when none is given), reset by LumoRectFactory::AutoReset.
//
//     RewardItem* item = LumoFactory::Instantiate<RewardItem>(listContent);
//     UIBase* panel = co_await LumoFactory::InstantiateAsync("Lobby", "LobbyPanel");
//
// Order of a creation: constructors run parent before child, initialisation child before
// parent (so a nested object is initialised before the object that contains it), siblings in the
// order of their table's AllChildCdeTable; the template's own object is initialised last. An
// inactive object is active while its UI object is created and initialised, and inactive again
// afterwards.
//
// Ownership: a UI object belongs to the UIBindCDETable it is bound to, and goes with it when its
// scene object is destroyed; callers hold UI objects by pointer for as long as the scene object
// lives, or by engine::Ref. Destroying the scene object runs the UI objects' destroy steps, and
// the last of them gives the template's reference back (Destroy).
//
// Failures log one error line and yield none: no record (logged by the registry), a template
// that does not load ("没有加载到这个资源 <package>/<resource>"), a copy without a UIBindCDETable
// on its root (the copy is then destroyed and its template's reference given back). A nested
// table that is missing is logged and skipped; a nested object without a record gets no UI
// object. An exception from a UI object's initialisation reaches the caller. Main thread only.

#include <string>
#include <string_view>

#include "engine/async/Task.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "ui/loading/LumoLoadHelper.h"
#include "ui/panels/UIBase.h"
#include "ui/panels/UIBindHelper.h"
#include "ui/panels/UIBindVo.h"
#include "ui/panels/UIType.h"

namespace LumoFramework {

class UIBindCDETable;

class LumoFactory {
public:
    LumoFactory() = delete;

    // ---- Creation and placement ---------------------------------------------------------------
    // The UI object, placed under `parent` (none: the Cache layer); none when it cannot be made.
    template <class T>
    static T* Instantiate(engine::RectTransform* parent = nullptr) {
        const std::optional<LumoFramework::UIBindVo> vo = UIBindHelper::GetBindVoByType<T>();
        return vo ? Instantiate<T>(*vo, parent) : nullptr;
    }
    // The typed forms throw InvalidCastError for an object of another class.
    template <class T>
    static T* Instantiate(const UIBindVo& vo, engine::RectTransform* parent = nullptr) {
        return Cast<T>(Instantiate(vo, parent));
    }
    static UIBase* Instantiate(const UIType& uiType, engine::RectTransform* parent = nullptr);
    static UIBase* Instantiate(const UIBindVo& vo, engine::RectTransform* parent = nullptr);
    static UIBase* Instantiate(std::string_view pkgName, std::string_view resName,
                               engine::RectTransform* parent = nullptr);

    template <class T>
    static engine::Task<T*> InstantiateAsync(engine::Ref<engine::RectTransform> parent = {}) {
        const std::optional<LumoFramework::UIBindVo> vo = UIBindHelper::GetBindVoByType<T>();
        if (!vo) co_return nullptr;
        engine::Task<UIBase*> creation = InstantiateAsync(*vo, parent);
        UIBase* ui = co_await std::move(creation);
        co_return Cast<T>(ui);
    }
    template <class T>
    static engine::Task<T*> InstantiateAsync(UIBindVo vo,
                                             engine::Ref<engine::RectTransform> parent = {}) {
        engine::Task<UIBase*> creation = InstantiateAsync(vo, parent);
        UIBase* ui = co_await std::move(creation);
        co_return Cast<T>(ui);
    }
    static engine::Task<UIBase*> InstantiateAsync(const UIType& uiType,
                                                  engine::Ref<engine::RectTransform> parent = {});
    static engine::Task<UIBase*> InstantiateAsync(UIBindVo vo,
                                                  engine::Ref<engine::RectTransform> parent = {});
    static engine::Task<UIBase*> InstantiateAsync(std::string_view pkgName,
                                                  std::string_view resName,
                                                  engine::Ref<engine::RectTransform> parent = {});

    // ---- Plain copies -------------------------------------------------------------------------
    // A copy of the template carrying LumoReleaseInstantiate, so that destroying it gives the
    // template's reference back; not placed. None, logged, when the template does not load.
    static engine::SceneObject* InstantiateSceneObject(std::string_view pkgName,
                                                       std::string_view resName);
    static engine::Task<engine::SceneObject*> InstantiateSceneObjectAsync(std::string_view pkgName,
                                                                          std::string_view resName);

    // ---- The framework's own ------------------------------------------------------------------
    // A panel from its record's package and resource name, not placed.
    static UIBase* CreatePanel(std::string_view pkgName, std::string_view resName);
    static engine::Task<UIBase*> CreatePanelAsync(std::string_view pkgName,
                                                  std::string_view resName);
    // The UI object of a scene object that stands in the scene already (a view inside a panel
    // template): nothing is loaded or placed.
    static UIBase* CreateCommon(std::string_view pkgName, std::string_view resName,
                                engine::SceneObject* obj);
    // Gives back the template reference of the UI object's scene object; the scene object
    // itself stays. Logged when the scene object is gone.
    static void Destroy(UIBase* uiBase);
    // LumoLoadHelper::ReleaseInstantiate.
    static void Destroy(engine::SceneObject* obj);

private:
    template <class T>
    static T* Cast(UIBase* ui) {
        if (ui == nullptr) return nullptr;
        if (T* typed = dynamic_cast<T*>(ui)) return typed;
        RefuseCast(*ui, typeid(T));
    }
    [[noreturn]] static void RefuseCast(const UIBase& ui, const std::type_info& wanted);

    static UIBase* Create(const UIBindVo& vo);
    static engine::Task<UIBase*> CreateAsync(UIBindVo vo);
    // What Create and CreateAsync do with the instantiated copy.
    static UIBase* CreateFromCopy(const UIBindVo& vo, engine::SceneObject* copy);
    static UIBase* CreateByObjVo(const UIBindVo& vo, engine::SceneObject* obj);
    static void CreateComponent(UIBindCDETable& table);
    // Makes the record's class, hands it to `table` and binds it to the table's object.
    static UIBase* Bind(const UIBindVo& vo, std::unique_ptr<UIBase> ui, UIBindCDETable& table);
    static void SetParent(UIBase* ui, engine::RectTransform* parent);
};

}  // namespace LumoFramework
