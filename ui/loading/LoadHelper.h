#pragma once
// The records behind LumoLoadHelper (framework-internal): one LoadHandle per asset, kept by
// LoadHelper under its package and resource name and under the identity of its loaded object.
//
// A record holds the loader's handle of the asset and its number of users; when the last user
// lets go the record leaves both tables, goes back to RefPool, and the loader's release action
// gets the handle. "" and "Default" name the same package.
//
// Records are pooled, so a pointer to one says nothing once it has gone back. Whatever must find
// its record again after a wait (an asynchronous load) keeps a LoadTicket instead: it finds its
// record while that use of it lasts, and nothing once the record has been let go, even when the
// pool has handed the same object out again. Objects are keyed by their engine identity (a Ref),
// never by address, so an asset that has gone is still found for its last release.
//
// The tables belong to the running Player. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "foundation/RefPool.h"

namespace LumoFramework {

class LoadHelper;

class LoadHandle final : public IRefPool {
public:
    // "Default" in place of an empty package name.
    const std::string& PkgName() const { return m_PkgName; }
    const std::string& ResName() const { return m_ResName; }
    // The loader's handle of the asset; 0 = none.
    std::int32_t Handle() const { return m_Handle; }
    std::int32_t RefCount() const { return m_RefCount; }
    // The loaded asset: none until a load succeeded, and none again once its owner let it go.
    engine::Object* Object() const { return m_Object.Get(); }
    // The identity of the loaded asset, which stays when the asset has gone; none before a load.
    const engine::Ref<engine::Object>& ObjectRef() const { return m_Object; }
    // An asynchronous loader call for this record is in flight.
    bool WaitAsync() const { return m_WaitAsync; }

    void SetGroupHandle(std::string_view pkgName, std::string_view resName);
    void ResetHandle(engine::Object* obj, std::int32_t handle);
    void AddRefCount() { ++m_RefCount; }
    // One user less; at 0 or below the record is let go (see above).
    void RemoveRefCount();
    void SetWaitAsync(bool wait) { m_WaitAsync = wait; }
    // Names empty, no object, handle and count 0; called by RefPool on return.
    void Recycle() override;

private:
    friend class LoadHelper;

    std::string m_PkgName;
    std::string m_ResName;
    std::int32_t m_Handle = 0;
    std::int32_t m_RefCount = 0;
    engine::Ref<engine::Object> m_Object;
    bool m_WaitAsync = false;
    // Which use of this pooled object it is; 0 while it sits in the pool.
    std::uint64_t m_Use = 0;
};

// One use of a record, found again by its names and use number (see above).
struct LoadTicket {
    std::string pkgName;
    std::string resName;
    std::uint64_t use = 0;
};

class LoadHelper {
public:
    LoadHelper() = delete;

    // The key of a null or empty package name.
    static constexpr std::string_view s_NullPkgName = "Default";

    // The record of the asset, made (from RefPool) and stored on first use; never none.
    static LoadHandle* GetLoad(std::string_view pkgName, std::string_view resName);
    // The record if there is one; never makes one.
    static LoadHandle* FindLoad(std::string_view pkgName, std::string_view resName);
    // Takes the record out of the tables and back to RefPool; false when there is none. The
    // package's inner table stays, possibly empty.
    static bool PutLoad(std::string_view pkgName, std::string_view resName);

    // Registers the loaded object for the record: true when new or registered to it already;
    // false, logged, when another record has it.
    static bool AddLoadHandle(engine::Object* obj, LoadHandle* handle);
    // False, or none, logged, when the object is unknown.
    static bool RemoveLoadHandle(const engine::Ref<engine::Object>& obj);
    static LoadHandle* GetLoadHandle(const engine::Ref<engine::Object>& obj);

    // Every record back to RefPool, then both tables empty; nobody's release action is called.
    static void PutAll();

    static LoadTicket TicketOf(const LoadHandle& handle);
    // The record of that use, or none once it has been let go.
    static LoadHandle* Resolve(const LoadTicket& ticket);
};

}  // namespace LumoFramework
