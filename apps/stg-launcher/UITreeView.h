#pragma once
// The game's UI as the launcher's terminal screen shows it once the UI root stands: the layers
// of the root, front-most first; on each layer the panels standing there, front-most first; in
// each panel the views and other UI objects nested in it, in their tree order; for each shown UI
// object the texts it shows, by the name of their object.
//
//     LumoRoot
//       Layer0-Top
//       ...
//       Layer3-Panel
//         LobbyPanel  panel  shown
//           Title: Lobby
//           LobbyInfoView  view  shown
//             Notice: Welcome
//           StageList  list  items 1-5 of 300
//             LobbyItem(Clone)  component  shown
//               Name: Stage 1
//             ...
//       ...
//
// A UI object is an object with a UIBindCDETable; its kind is that of the UI object bound to the
// table (panel, view or component), "unbound" when none is. A hidden one is one line: what it
// would show is not on the screen. A recycled list (engine::LoopScrollRect) is a line of its own
// with the window of items its cells show, the cells nested below it. A function of the scene's
// state, so that it can be checked without a terminal. Main thread only.

#include <optional>
#include <string>
#include <vector>

// The lines of the UI tree, indented by two spaces a level; none when no UI root stands: no
// active object "LumoRoot" with a canvas in its hierarchy and a "LumoLayerRoot" below the canvas.
std::optional<std::vector<std::string>> UITreeLines();
