#pragma once
// Once-only disposal: the first Dispose() does the work and answers true; every later call
// answers false and does nothing.

namespace LumoFramework {

class IDisposer {
public:
    virtual ~IDisposer() = default;
    virtual bool Disposed() const = 0;
    // True only for the call that disposed.
    virtual bool Dispose() = 0;
};

// The plain once-only disposable: derived classes put their clean-up in OnDispose(), which runs
// at most once.
class Disposer : public IDisposer {
public:
    bool Disposed() const final { return m_disposed; }
    bool Dispose() final;

protected:
    virtual void OnDispose() = 0;

private:
    bool m_disposed = false;
};

}  // namespace LumoFramework
