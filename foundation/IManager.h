#pragma once
// The manager interfaces: singletons with a once-only asynchronous start-up and, optionally, work
// every frame, every late frame or every fixed step, which MgrCenter calls while they are enabled.

#include <string>

#include "engine/async/Task.h"
#include "foundation/Singleton.h"

namespace LumoFramework {

class IManager : public virtual ISingleton {
public:
    // The asynchronous start-up has succeeded.
    virtual bool InitedSucceed() const = 0;
    // Ticks are wanted.
    virtual bool Enabled() const = 0;
};

class IManagerAsyncInit : public virtual IManager {
public:
    // The once-only start-up; answers whether it succeeded.
    virtual engine::Task<bool> ManagerAsyncInit() = 0;
};

class IManagerUpdate : public virtual IManager {
public:
    virtual void ManagerUpdate() = 0;
};

class IManagerLateUpdate : public virtual IManager {
public:
    virtual void ManagerLateUpdate() = 0;
};

class IManagerFixedUpdate : public virtual IManager {
public:
    virtual void ManagerFixedUpdate() = 0;
};

namespace detail {
// "<name>已成功初始化过 请勿重复初始化"
void LogAlreadyInited(const std::string& name);
// "<name> 初始化失败"
void LogInitFailed(const std::string& name);
}  // namespace detail

}  // namespace LumoFramework
