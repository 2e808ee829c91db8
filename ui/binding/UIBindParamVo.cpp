#include "ui/binding/UIBindParamVo.h"

#include "foundation/ObjectPools.h"

namespace LumoBind {

namespace {

// Never destroyed, so that a Put from another static's destructor is safe.
LumoFramework::ObjectPool<UIBindParamVo>& CacheParam() {
    static auto* g_CacheParam = new LumoFramework::ObjectPool<UIBindParamVo>(
        {}, [](UIBindParamVo& holder) { holder.m_Data = engine::Value(); });
    return *g_CacheParam;
}

}  // namespace

std::unique_ptr<UIBindParamVo> UIBindParamVo::Get(engine::Value data) {
    std::unique_ptr<UIBindParamVo> holder = CacheParam().Get();
    holder->m_Data = std::move(data);
    return holder;
}

void UIBindParamVo::Put(std::unique_ptr<UIBindParamVo> holder) {
    if (!holder) return;
    holder->Reset();
    CacheParam().Release(std::move(holder));
}

}  // namespace LumoBind
