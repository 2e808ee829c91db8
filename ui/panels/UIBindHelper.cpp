/*
 * Collects the UI class records into lookup maps and answers queries with copies of them. The
 * hot-loaded code first sets a function; InitAllBind calls it, sorts the records into a local set
 * of maps and puts that in place only at the end. The lookups read these maps without checking the
 * initialised flag, so before initialisation they simply miss. All state sits in one process-wide
 * registry.
 */
#include "ui/panels/UIBindHelper.h"

#include <exception>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/templates/OrderedDictionary.h"
#include "ui/panels/BaseWindow.h"

namespace LumoFramework {

namespace {

// The transparent hash and equality let the lookups pass a string_view without building a string
// first.
template <class V>
using ByName = std::unordered_map<std::string, V, engine::detail::DictionaryHash<std::string>,
                                  std::equal_to<>>;

// Each map holds its own copy of a record, so the three can be filled and replaced without
// pointing into one another.
struct Maps {
    std::unordered_map<UIType, UIBindVo> byType;
    ByName<ByName<UIBindVo>> byPath;
    ByName<UIBindVo> byPanelName;
};

// The function is kept outside Maps, so Reset can drop the records and leave it in place for the
// next InitAllBind.
struct Registry {
    Maps maps;
    UIBindHelper::GetUIBindVoFunc func;
    bool isInit = false;
};

// Built on first use, so a function set during static initialisation finds the registry ready.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

void AddPkgInfoToPathDic(ByName<ByName<UIBindVo>>& byPath, const UIBindVo& vo) {
    ByName<UIBindVo>& package = byPath[vo.PkgName];
    // emplace leaves an existing entry alone: of two records for "Main" and "MainPanel", the first
    // stays reachable by path and the second is logged.
    if (!package.emplace(vo.ResName, vo).second) {
        engine::Log::Error("重复资源 请检查 " + vo.PkgName + " " + vo.ResName);
    }
}

}  // namespace

void UIBindHelper::SetInternalGameGetUIBindVoFunc(GetUIBindVoFunc func) {
    TheRegistry().func = std::move(func);
}

const UIBindHelper::GetUIBindVoFunc& UIBindHelper::InternalGameGetUIBindVoFunc() {
    return TheRegistry().func;
}

bool UIBindHelper::IsInit() {
    return TheRegistry().isInit;
}

const UIType& UIBindHelper::BasePanelType() {
    // Resolved once and then kept, so BasePanel must be registered before the first call.
    static const UIType basePanel = UIType::Of<BasePanel>();
    return basePanel;
}

bool UIBindHelper::InitAllBind() {
    Registry& registry = TheRegistry();
    if (registry.isInit) {
        engine::Log::Error("已经初始化过了 请检查");
        return false;
    }
    if (!registry.func) {
        engine::Log::Error("使用非反射注册绑定 但是方法未实现 请检查");
        return false;
    }
    std::vector<UIBindVo> records;
    try {
        // Copied, so that a function that sets another one while it runs stays alive until it ends.
        GetUIBindVoFunc func = registry.func;
        records = func();
    } catch (const std::exception& error) {
        // Outside code: its failure is reported like an empty answer, and the maps stay.
        engine::Log::Error(std::string("the UI bind record function failed: ") + error.what());
        return false;
    } catch (...) {
        engine::Log::Error("the UI bind record function failed: unknown exception");
        return false;
    }
    if (records.empty()) {
        engine::Log::Error("没有找到绑定信息 或者 没有绑定信息 请检查");
        return false;
    }

    // Filled locally, so the registry's maps stay untouched until every record has been sorted.
    Maps maps;
    for (const UIBindVo& vo : records) {
        if (!vo.CreatorType) {
            // Nothing could be created from it, and as a key it would collide with every other.
            engine::Log::Error("UIBindVo without CreatorType skipped: " + vo.PkgName + " " +
                               vo.ResName);
            continue;
        }
        // The last record for a class wins here, unlike in the path map, where the first one
        // stays.
        maps.byType.insert_or_assign(vo.CreatorType, vo);
        // An empty name is unreachable by path or panel name; stored, it would only raise false
        // duplicates.
        if (vo.PkgName.empty() || vo.ResName.empty()) continue;
        AddPkgInfoToPathDic(maps.byPath, vo);
        // A record made by Of<BasePanel, MainPanelBase, MainPanel>("Main", "MainPanel") lands in
        // all three maps, the last under "MainPanel". One with BaseView as its CodeType ends up
        // only in the first two.
        if (vo.CodeType && vo.CodeType == BasePanelType()) {
            maps.byPanelName.insert_or_assign(vo.ResName, vo);
        }
    }
    registry.maps = std::move(maps);
    registry.isInit = true;
    return true;
}

std::optional<UIBindVo> UIBindHelper::GetBindVoByPath(std::string_view pkgName,
                                                      std::string_view resName) {
    if (pkgName.empty() || resName.empty()) {
        engine::Log::Error("空名称 无法取到这个包信息 请检查");
        return std::nullopt;
    }
    const auto& byPath = TheRegistry().maps.byPath;
    const auto package = byPath.find(pkgName);
    if (package == byPath.end()) {
        engine::Log::Error("不存在这个包信息 请检查 " + std::string(pkgName));
        return std::nullopt;
    }
    const auto found = package->second.find(resName);
    if (found == package->second.end()) {
        engine::Log::Error("未获取到这个包信息 请检查  " + std::string(pkgName) + " " +
                           std::string(resName));
        return std::nullopt;
    }
    // Returned as a copy, so the caller's record stays valid after Reset empties the maps.
    return found->second;
}

std::optional<UIBindVo> UIBindHelper::GetBindVoByType(const UIType& uiType) {
    if (!uiType) {
        engine::Log::Error("空 无法取到这个包信息 请检查");
        return std::nullopt;
    }
    const auto& byType = TheRegistry().maps.byType;
    const auto found = byType.find(uiType);
    if (found == byType.end()) {
        engine::Log::Error("未获取到这个UI包信息 请检查  " + std::string(uiType.name()));
        return std::nullopt;
    }
    return found->second;
}

std::optional<UIBindVo> UIBindHelper::GetBindVoByPanelName(std::string_view panelName) {
    if (panelName.empty()) {
        engine::Log::Error("空名称 无法取到这个包信息 请检查");
        return std::nullopt;
    }
    // The key is the resource name alone, so panels in different packages share one name space and
    // the later record replaces the earlier.
    const auto& byPanelName = TheRegistry().maps.byPanelName;
    const auto found = byPanelName.find(panelName);
    if (found == byPanelName.end()) {
        engine::Log::Error("未获取到这个包信息 请检查  " + std::string(panelName));
        return std::nullopt;
    }
    return found->second;
}

// The function set by the hot-loaded code survives; a module that unloads has to clear it
// separately.
void UIBindHelper::Reset() {
    Registry& registry = TheRegistry();
    registry.maps = Maps{};
    registry.isInit = false;
}

}  // namespace LumoFramework
