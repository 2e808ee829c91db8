#include "foundation/ParamVo.h"

#include "foundation/ObjectPools.h"

namespace LumoFramework {

namespace {

// The pool of holders; never destroyed, so that a Put from another static's destructor is safe.
SimplePool<ParamVo>& CachePool() {
    static auto* g_cacheParam = new SimplePool<ParamVo>(5);
    return *g_cacheParam;
}

// The element at `index` of `list`, boxed; none past the end.
template <class List>
std::optional<engine::Value> ElementOf(const List& list, std::size_t index) {
    if (index >= list.size()) return std::nullopt;
    return engine::Value(list[index]);
}

}  // namespace

std::unique_ptr<ParamVo> ParamVo::Get(const engine::Value& data) {
    std::unique_ptr<ParamVo> holder = CachePool().Get();
    holder->Data = data;
    return holder;
}

void ParamVo::Put(std::unique_ptr<ParamVo> value) {
    if (!value) return;
    value->Reset();
    CachePool().Put(std::move(value));
}

std::optional<engine::Value> ParamElement(const engine::Value& data, std::size_t index) {
    if (const auto* list = data.TryGet<engine::Value::List>()) return ElementOf(*list, index);
    if (const auto* list = data.TryGet<std::vector<std::int32_t>>()) return ElementOf(*list, index);
    if (const auto* list = data.TryGet<std::vector<std::int64_t>>()) return ElementOf(*list, index);
    if (const auto* list = data.TryGet<std::vector<std::string>>()) return ElementOf(*list, index);
    if (index != 0) return std::nullopt;
    return data;
}

}  // namespace LumoFramework
