#pragma once
// The launcher's seventh service. On a platform whose hot-loaded code cannot generate generic
// code at run time it keeps generic forms compiled in; C++ modules need none of that, so what is
// left is what it does that can be seen: when it starts it reads the member "a" of the JSON text
// {"a":1}, writes it to the engine log ("1"), and logs "StgTypeRefComponent.Start" at Debug level
// through the SDK adapter. A failure of either step ends the start silently. Main thread only.

#include "engine/core/Component.h"

class StgTypeRefComponent : public engine::Component {
public:
    void Start() override;
};
