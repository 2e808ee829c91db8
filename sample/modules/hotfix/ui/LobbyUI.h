#pragma once
// The sample game's own UI classes: written once by the generator, then the game's. Behaviour
// goes here; the bound members come from the generated bases.

#include "sample/modules/hotfix/ui/GeneratedUI.h"

namespace Corvid::Nebo::UI {

class LobbyPanel : public LobbyPanelBase {};

class LobbyInfoView : public LobbyInfoViewBase {};

}  // namespace Corvid::Nebo::UI
