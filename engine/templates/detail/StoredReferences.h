#pragma once
// Internal: how stored references are read and written. The template builder resolves them in
// the copy it builds; the writer turns them into paths inside the objects it stores.

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"

namespace engine {
class FieldVisitor;
}

namespace engine::detail {

class StoredReferences {
public:
    virtual ~StoredReferences() = default;
    // The object `stored` names, none for null; a malformed or unresolvable reference fails the
    // visitor and gives none.
    virtual Object* Read(FieldVisitor& visitor, const nlohmann::ordered_json& stored) = 0;
    // The stored form of a reference to `target` (none: null).
    virtual nlohmann::ordered_json Write(FieldVisitor& visitor, const Object* target) = 0;
};

}  // namespace engine::detail
