/*
 * Keeps the loaded assets' records in two tables: `m_AllLoadDic` owns them by package and resource
 * name, and `m_ObjLoadHandle` holds plain pointers to them by loaded object. GetLoad makes a
 * record with no users; its users are counted on the record, and the loader's result enters
 * through ResetHandle and AddLoadHandle. When RemoveRefCount finds no user left, PutLoad clears
 * both tables and pools the record, and only then is the loader's handle given back. An object
 * entry must never outlive its record, since its pointer would then lead to a pooled or reused
 * one.
 */
#include "ui/loading/LoadHelper.h"

#include <utility>

#include "engine/core/Log.h"
#include "ui/loading/LumoLoadDI.h"
#include "ui/loading/detail/LoadingState.h"

namespace LumoFramework {

using detail::State;

namespace {

// The result views the caller's text, so it is valid only as long as that text.
std::string_view PackageKey(std::string_view pkgName) {
    return pkgName.empty() ? LoadHelper::s_NullPkgName : pkgName;
}

std::string ObjectName(const engine::Ref<engine::Object>& obj) {
    const engine::Object* live = obj.Get();
    return live != nullptr ? live->name() : std::string("Null");
}

void LogUnknown(const engine::Ref<engine::Object>& obj) {
    engine::Log::Error("此obj " + ObjectName(obj) + " Handle 不存在 请检查 请先创建设置");
}

}  // namespace

// ---- LoadHandle -------------------------------------------------------------------------------

void LoadHandle::SetGroupHandle(std::string_view pkgName, std::string_view resName) {
    m_PkgName = PackageKey(pkgName);
    m_ResName = resName;
}

// Writes the record alone. The object also has to be registered with AddLoadHandle, or PutLoad
// will log it as unknown when the record is let go.
void LoadHandle::ResetHandle(engine::Object* obj, std::int32_t handle) {
    m_Object = obj;
    m_Handle = handle;
}

void LoadHandle::RemoveRefCount() {
    // A record from GetLoad that nobody has counted yet stands at 0, so this call takes it to -1
    // and lets it go as well.
    if (--m_RefCount > 0) return;
    // The record leaves the tables before the game's release action runs, so that an action
    // which loads again meets a fresh record and not this one on its way out. PutLoad recycles
    // this object: nothing of it is read afterwards.
    const std::int32_t handle = m_Handle;
    // Copied because PutLoad takes views, and Recycle clears the strings they would point into.
    const std::string pkgName = m_PkgName;
    const std::string resName = m_ResName;
    LoadHelper::PutLoad(pkgName, resName);
    detail::GiveBack(handle);
}

void LoadHandle::Recycle() {
    m_Object = nullptr;
    m_PkgName.clear();
    m_ResName.clear();
    m_Handle = 0;
    m_RefCount = 0;
    m_WaitAsync = false;
    m_Use = 0;
}

// ---- LoadHelper -------------------------------------------------------------------------------

LoadHandle* LoadHelper::GetLoad(std::string_view pkgName, std::string_view resName) {
    detail::LoadingState& state = State();
    const std::string_view key = PackageKey(pkgName);
    auto package = state.m_AllLoadDic.find(key);
    if (package == state.m_AllLoadDic.end()) {
        package =
            state.m_AllLoadDic.emplace(std::string(key), detail::LoadingState::ResourceLoads{})
                .first;
    }
    auto resource = package->second.find(resName);
    if (resource == package->second.end()) {
        std::unique_ptr<LoadHandle> made = RefPool::Get<LoadHandle>();
        made->SetGroupHandle(key, resName);
        // A new number for each use is what tells this record from earlier ones of the same name
        // or the same pooled object. The user count stays 0: calling GetLoad does not make the
        // caller a user.
        made->m_Use = ++state.lastUse;
        resource = package->second.emplace(std::string(resName), std::move(made)).first;
    }
    return resource->second.get();
}

LoadHandle* LoadHelper::FindLoad(std::string_view pkgName, std::string_view resName) {
    detail::LoadingState& state = State();
    const auto package = state.m_AllLoadDic.find(PackageKey(pkgName));
    if (package == state.m_AllLoadDic.end()) return nullptr;
    const auto resource = package->second.find(resName);
    return resource != package->second.end() ? resource->second.get() : nullptr;
}

bool LoadHelper::PutLoad(std::string_view pkgName, std::string_view resName) {
    detail::LoadingState& state = State();
    const auto package = state.m_AllLoadDic.find(PackageKey(pkgName));
    if (package == state.m_AllLoadDic.end()) return false;
    const auto resource = package->second.find(resName);
    if (resource == package->second.end()) return false;
    // Ownership moves out first, so that erasing the table entry does not destroy the record
    // before it reaches the pool.
    std::unique_ptr<LoadHandle> record = std::move(resource->second);
    package->second.erase(resource);
    // Tests the stored identity and not the live object: an asset that is already gone still has
    // its entry, and skipping it would leave a pointer to a pooled record.
    if (record->m_Object.handle() != engine::ObjectHandle{}) RemoveLoadHandle(record->m_Object);
    RefPool::Put(std::move(record));
    return true;
}

bool LoadHelper::AddLoadHandle(engine::Object* obj, LoadHandle* handle) {
    if (obj == nullptr || handle == nullptr) return false;
    detail::LoadingState& state = State();
    // An existing entry is left untouched by emplace, so on a conflict the object stays with the
    // record that registered it first.
    const auto [entry, added] =
        state.m_ObjLoadHandle.emplace(engine::Ref<engine::Object>(obj), handle);
    if (added || entry->second == handle) return true;
    engine::Log::Error("此obj " + obj->name() + " Handle 已存在 且前后不一致 请检查 请勿创建多个");
    return false;
}

bool LoadHelper::RemoveLoadHandle(const engine::Ref<engine::Object>& obj) {
    if (State().m_ObjLoadHandle.erase(obj) == 0) {
        LogUnknown(obj);
        return false;
    }
    return true;
}

LoadHandle* LoadHelper::GetLoadHandle(const engine::Ref<engine::Object>& obj) {
    detail::LoadingState& state = State();
    const auto entry = state.m_ObjLoadHandle.find(obj);
    if (entry == state.m_ObjLoadHandle.end()) {
        LogUnknown(obj);
        return nullptr;
    }
    return entry->second;
}

void LoadHelper::PutAll() {
    detail::LoadingState& state = State();
    // The tables are emptied first, so that nothing finds a record while it is recycled.
    auto packages = std::exchange(state.m_AllLoadDic, {});
    state.m_ObjLoadHandle.clear();
    for (auto& [package, resources] : packages) {
        // Records go back whatever their user count, so pointers to them must not be used after
        // this; a pending load finds out through its ticket, which no longer resolves.
        for (auto& [resource, record] : resources) RefPool::Put(std::move(record));
    }
}

LoadTicket LoadHelper::TicketOf(const LoadHandle& handle) {
    return {handle.m_PkgName, handle.m_ResName, handle.m_Use};
}

LoadHandle* LoadHelper::Resolve(const LoadTicket& ticket) {
    LoadHandle* record = FindLoad(ticket.pkgName, ticket.resName);
    // If a ticket holds use 7 and the asset was let go and requested again, the names lead to a
    // record with a later number, such as 8, and the answer is none. Without this test a late load
    // would write its result into a record it was not started for.
    return record != nullptr && record->m_Use == ticket.use ? record : nullptr;
}

}  // namespace LumoFramework
