#include "foundation/AutoListPool.h"

namespace LumoFramework {

bool AutoListPool<void>::g_dirty = false;

std::vector<AutoListPool<void>::Recycler*>& AutoListPool<void>::Recyclers() {
    static auto* g_recyclers = new std::vector<Recycler*>();
    return *g_recyclers;
}

void AutoListPool<void>::AddRecycler(Recycler* recycler) {
    Recyclers().push_back(recycler);
}

void AutoListPool<void>::LateUpdateRecycle() {
    if (!g_dirty) return;
    g_dirty = false;
    for (Recycler* recycler : Recyclers()) {
        if (recycler->Dirty) recycler->Recycle();
    }
}

}  // namespace LumoFramework
