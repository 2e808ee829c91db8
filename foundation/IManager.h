#pragma once
// The manager interfaces: singletons with a once-only asynchronous start-up and, optionally, work
// every frame, every late frame or every fixed step, which MgrCenter calls while they are enabled.

#include "foundation/Singleton.h"

namespace LumoFramework {

class IManager : public virtual ISingleton {
public:
    // The asynchronous start-up has succeeded.
    virtual bool InitedSucceed() const = 0;
    // Ticks are wanted.
    virtual bool Enabled() const = 0;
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

}  // namespace LumoFramework
