/*
 * Builds UI objects from registration records by joining three things: a template copy loaded
 * through LumoLoadHelper, a class made by the record's creator, and the UIBindCDETable found on
 * the copy. The public overloads first resolve a type or a package and resource name to a record,
 * then share one path. The blocking and the awaiting variant differ only in how the copy is loaded
 * and meet again in CreateFromCopy, which builds the nested objects, binds the root and discards a
 * copy that failed. Placement under a parent is a separate last step that panels and objects
 * already in the scene skip. The factory keeps no state of its own; ownership rests with the
 * tables.
 */
#include "ui/panels/LumoFactory.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "ui/panels/LumoRectFactory.h"
#include "ui/panels/LumoReleaseInstantiate.h"
#include "ui/panels/PanelMgr.h"
#include "ui/panels/UIBindCDETable.h"

namespace LumoFramework {

namespace {

void LogNotLoaded(std::string_view pkgName, std::string_view resName) {
    engine::Log::Error("没有加载到这个资源 " + std::string(pkgName) + "/" + std::string(resName));
}

// Activates an object that is not active by itself for as long as the guard lives; an exception
// on the way leaves it active.
class ActiveWhileCreating {
public:
    explicit ActiveWhileCreating(engine::SceneObject* object)
        : m_object(object), m_wasInactive(!object->activeSelf()) {
        if (m_wasInactive) object->SetActive(true);
    }
    // Has to be called explicitly, as there is no destructor to do it; that is why an exception
    // skips it. The object is looked up again through the Ref because initialisation may have
    // destroyed it.
    void Restore() {
        if (!m_wasInactive) return;
        if (engine::SceneObject* object = m_object.Get()) object->SetActive(false);
    }

private:
    engine::Ref<engine::SceneObject> m_object;
    bool m_wasInactive;
};

// Gives the overloads that are plain functions, not coroutines, a task to return when no record is
// found.
engine::Task<UIBase*> NoUIBase() {
    co_return nullptr;
}

}  // namespace

// ---- Creation ---------------------------------------------------------------------------------

UIBase* LumoFactory::Bind(const UIBindVo& vo, std::unique_ptr<UIBase> ui, UIBindCDETable& table) {
    UIBase* bound = ui.get();
    // The table takes ownership before initialisation, so when InitUIBase throws or returns false
    // the object is still held by the table and is not freed here. The raw pointer is taken first
    // because the move empties `ui`.
    table.KeepUIBase(std::move(ui));
    if (!bound->InitUIBase(vo, table.sceneObject())) return nullptr;
    return bound;
}

// Works depth first. For a table A holding B, which holds C: B is constructed, the recursion
// constructs and binds C and adds it to B's table, and only then is B bound and added to A's
// table.
void LumoFactory::CreateComponent(UIBindCDETable& table) {
    // A copy: a UI object's initialisation may change the list.
    const std::vector<engine::Ref<UIBindCDETable>> children = table.AllChildCdeTable;
    for (const engine::Ref<UIBindCDETable>& entry : children) {
        UIBindCDETable* child = entry.Get();
        if (child == nullptr) {
            engine::Log::Error(table.sceneObject()->name() +
                               " 存在null对象的childCde 检查是否因为删除或丢失或未重新生成");
            continue;
        }
        engine::SceneObject* object = child->sceneObject();
        ActiveWhileCreating active(object);
        const std::optional<UIBindVo> vo =
            UIBindHelper::GetBindVoByPath(child->PkgName, child->ResName);
        // A child without a record or a class is skipped together with everything nested below it,
        // since the recursion sits inside these checks. Its siblings still get their turn.
        if (vo) {
            std::unique_ptr<UIBase> ui = vo->CreatorType.Create();
            if (ui != nullptr) {
                CreateComponent(*child);
                if (UIBase* bound = Bind(*vo, std::move(ui), *child)) {
                    // Reached only after a successful bind, so a parent's table never lists a
                    // child whose initialisation returned false.
                    table.AddUIBase(object->name(), bound);
                }
            }
        }
        active.Restore();
    }
}

UIBase* LumoFactory::CreateByObjVo(const UIBindVo& vo, engine::SceneObject* obj) {
    if (obj == nullptr) return nullptr;
    UIBindCDETable* table = obj->GetComponent<UIBindCDETable>();
    if (table == nullptr) {
        engine::Log::Error(obj->name() + " 没有 UIBindCDETable 组件 无法创建 请检查");
        return nullptr;
    }
    ActiveWhileCreating active(obj);
    // The nested objects are finished before the root's own class is constructed, so they are
    // already in the table when the root is initialised.
    CreateComponent(*table);
    UIBase* bound = nullptr;
    if (std::unique_ptr<UIBase> ui = vo.CreatorType.Create())
        bound = Bind(vo, std::move(ui), *table);
    active.Restore();
    return bound;
}

// A null copy means the load failed and is logged here, since CreateByObjVo returns none for it
// without a message.
UIBase* LumoFactory::CreateFromCopy(const UIBindVo& vo, engine::SceneObject* copy) {
    if (copy == nullptr) {
        LogNotLoaded(vo.PkgName, vo.ResName);
        return nullptr;
    }
    UIBase* ui = CreateByObjVo(vo, copy);
    // Covers each way CreateByObjVo can yield none for an existing copy: no table on the root, a
    // creator that makes nothing, or a failed initialisation.
    if (ui == nullptr) {
        // A copy that no UI object owns would stay in the scene holding its template.
        Destroy(copy);
        // The factory's own Destroy above only gives the template reference back; this call
        // removes the scene object.
        engine::Object::Destroy(copy);
    }
    return ui;
}

UIBase* LumoFactory::Create(const UIBindVo& vo) {
    engine::SceneObject* copy = LumoLoadHelper::LoadAssetInstantiate(vo.PkgName, vo.ResName);
    return CreateFromCopy(vo, copy);
}

// The record is taken by value so that it lives in the coroutine frame: it is read again after the
// await, when the caller's record may be gone.
engine::Task<UIBase*> LumoFactory::CreateAsync(UIBindVo vo) {
    engine::Task<engine::SceneObject*> load =
        LumoLoadHelper::LoadAssetAsyncInstantiate(vo.PkgName, vo.ResName);
    engine::SceneObject* copy = co_await std::move(load);
    co_return CreateFromCopy(vo, copy);
}

// ---- Placement --------------------------------------------------------------------------------

void LumoFactory::SetParent(UIBase* ui, engine::RectTransform* parent) {
    engine::RectTransform* rect = ui->OwnerRect();
    // An object without a rectangle is left unplaced, and the callers still return it.
    if (rect == nullptr) return;
    if (parent == nullptr) {
        const std::shared_ptr<PanelMgr> panelMgr = PanelMgr::Inst();
        parent = panelMgr != nullptr ? panelMgr->UICache() : nullptr;
    }
    rect->SetParent(parent, false);
    LumoRectFactory::AutoReset(rect);
}

UIBase* LumoFactory::Instantiate(const UIBindVo& vo, engine::RectTransform* parent) {
    UIBase* ui = Create(vo);
    if (ui != nullptr) SetParent(ui, parent);
    return ui;
}

UIBase* LumoFactory::Instantiate(const UIType& uiType, engine::RectTransform* parent) {
    const std::optional<UIBindVo> vo = UIBindHelper::GetBindVoByType(uiType);
    return vo ? Instantiate(*vo, parent) : nullptr;
}

UIBase* LumoFactory::Instantiate(std::string_view pkgName, std::string_view resName,
                                 engine::RectTransform* parent) {
    const std::optional<UIBindVo> vo = UIBindHelper::GetBindVoByPath(pkgName, resName);
    return vo ? Instantiate(*vo, parent) : nullptr;
}

engine::Task<UIBase*> LumoFactory::InstantiateAsync(UIBindVo vo,
                                                    engine::Ref<engine::RectTransform> parent) {
    engine::Task<UIBase*> creation = CreateAsync(std::move(vo));
    UIBase* ui = co_await std::move(creation);
    // The parent is resolved only after the load. If it was destroyed in the meantime, Get() gives
    // none and SetParent falls back to the Cache layer.
    if (ui != nullptr) SetParent(ui, parent.Get());
    co_return ui;
}

// Not a coroutine: the record is looked up during the call itself, so `uiType` need not outlive
// it. The same holds for the names in the overload below and in CreatePanelAsync.
engine::Task<UIBase*> LumoFactory::InstantiateAsync(const UIType& uiType,
                                                    engine::Ref<engine::RectTransform> parent) {
    std::optional<UIBindVo> vo = UIBindHelper::GetBindVoByType(uiType);
    if (!vo) return NoUIBase();
    return InstantiateAsync(std::move(*vo), parent);
}

engine::Task<UIBase*> LumoFactory::InstantiateAsync(std::string_view pkgName,
                                                    std::string_view resName,
                                                    engine::Ref<engine::RectTransform> parent) {
    std::optional<UIBindVo> vo = UIBindHelper::GetBindVoByPath(pkgName, resName);
    if (!vo) return NoUIBase();
    return InstantiateAsync(std::move(*vo), parent);
}

// ---- Plain copies -----------------------------------------------------------------------------

namespace {

engine::SceneObject* MarkCopy(engine::SceneObject* copy, std::string_view pkgName,
                              std::string_view resName) {
    if (copy == nullptr) {
        LogNotLoaded(pkgName, resName);
        return nullptr;
    }
    // A plain copy has no UI object whose destroy step could release the template, so this
    // component takes over that duty.
    copy->AddComponent<LumoReleaseInstantiate>();
    return copy;
}

}  // namespace

engine::SceneObject* LumoFactory::InstantiateSceneObject(std::string_view pkgName,
                                                         std::string_view resName) {
    return MarkCopy(LumoLoadHelper::LoadAssetInstantiate(pkgName, resName), pkgName, resName);
}

engine::Task<engine::SceneObject*> LumoFactory::InstantiateSceneObjectAsync(
    std::string_view pkgName, std::string_view resName) {
    // This one is a coroutine, so the names are copied into its frame: MarkCopy needs them for its
    // error line after the await, when the viewed text may no longer exist.
    const std::string pkg(pkgName);
    const std::string res(resName);
    engine::Task<engine::SceneObject*> load = LumoLoadHelper::LoadAssetAsyncInstantiate(pkg, res);
    engine::SceneObject* copy = co_await std::move(load);
    co_return MarkCopy(copy, pkg, res);
}

// ---- The framework's own ----------------------------------------------------------------------

UIBase* LumoFactory::CreatePanel(std::string_view pkgName, std::string_view resName) {
    const std::optional<UIBindVo> vo = UIBindHelper::GetBindVoByPath(pkgName, resName);
    return vo ? Create(*vo) : nullptr;
}

engine::Task<UIBase*> LumoFactory::CreatePanelAsync(std::string_view pkgName,
                                                    std::string_view resName) {
    std::optional<UIBindVo> vo = UIBindHelper::GetBindVoByPath(pkgName, resName);
    if (!vo) return NoUIBase();
    return CreateAsync(std::move(*vo));
}

// Goes straight to CreateByObjVo, so a failure neither releases nor destroys `obj`, which the
// factory did not load.
UIBase* LumoFactory::CreateCommon(std::string_view pkgName, std::string_view resName,
                                  engine::SceneObject* obj) {
    const std::optional<UIBindVo> vo = UIBindHelper::GetBindVoByPath(pkgName, resName);
    return vo ? CreateByObjVo(*vo, obj) : nullptr;
}

void LumoFactory::Destroy(UIBase* uiBase) {
    if (uiBase == nullptr) return;
    engine::SceneObject* owner = uiBase->OwnerObject();
    if (owner == nullptr) {
        engine::Log::Error("此UI 是空对象 请检查" + uiBase->UIPkgName() + " " +
                           uiBase->UIResName());
        return;
    }
    Destroy(owner);
}

void LumoFactory::Destroy(engine::SceneObject* obj) {
    LumoLoadHelper::ReleaseInstantiate(obj);
}

// Kept out of the Cast template so that the message is built in one place. By the time it throws,
// the object has been created and placed, and the throw does not undo that.
void LumoFactory::RefuseCast(const UIBase& ui, const std::type_info& wanted) {
    throw InvalidCastError("LumoFactory: " + ui.TypeName() + " is not a " +
                           engine::detail::DemangledName(wanted.name()));
}

}  // namespace LumoFramework
