#pragma once
// The initialisation walk of the data and event tables: every bind of the table's kind in its
// subtree, enabled or not, active or not, in component order on each object and depth first in
// sibling order; a descendant that carries a table of the same kind is skipped with everything
// below it, since that table walks its own subtree when it is created. The walks of the two kinds
// are independent: an object with only a data table stops the data walk, not the event walk.
//
// Each object's binds are gathered into a list borrowed from ListPool before the first is
// initialised (an initialisation may add or remove components); a bind destroyed meanwhile is
// skipped. An exception from an initialisation ends the walk and reaches the caller.

#include <cstddef>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "foundation/CollectionPools.h"
#include "foundation/SceneObjectExtensions.h"

namespace LumoBind::detail {

template <class Bind>
void InitializeOwnBinds(const engine::SceneObject& object) {
    using Pool = LumoFramework::ListPool<engine::Ref<Bind>>;
    struct Borrowed {
        typename Pool::Handle list = Pool::Get();
        ~Borrowed() { Pool::Put(std::move(list)); }
    } borrowed;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        if (auto* bind = dynamic_cast<Bind*>(object.GetComponentAt(i))) {
            borrowed.list->emplace_back(bind);
        }
    }
    for (const engine::Ref<Bind>& bind : *borrowed.list) {
        if (Bind* alive = bind.Get()) alive->Initialize(true);
    }
}

// The binds of `object` (the table's own object, never skipped), then each child's subtree that
// carries no `Table`.
template <class Table, class Bind>
void InitializeBinds(const engine::SceneObject& object) {
    InitializeOwnBinds<Bind>(object);
    const engine::Transform* transform = object.transform();
    // The count is read again after each child: an initialisation may change the children.
    for (std::size_t i = 0; i < transform->childCount(); ++i) {
        const engine::SceneObject* child = transform->GetChild(i)->sceneObject();
        if (LumoFramework::SceneObjectExtensions::HasComponent<Table>(child)) continue;
        InitializeBinds<Table, Bind>(*child);
    }
}

}  // namespace LumoBind::detail
