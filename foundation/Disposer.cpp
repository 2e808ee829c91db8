#include "foundation/Disposer.h"

namespace LumoFramework {

bool Disposer::Dispose() {
    if (m_disposed) return false;
    // Set before the hook runs, so a hook that reaches Dispose() again is refused.
    m_disposed = true;
    OnDispose();
    return true;
}

}  // namespace LumoFramework
