#pragma once
// The life cycle of components: when each hook runs. This header is the reference; the order is
// carried out in one place (LifeCycle.cpp, `detail::LifeCycle`).
//
// Coming alive (an object becomes active in the hierarchy: created or attached in an active
// place, activated itself, or its parent activated or re-parented):
//   for the object, then each child in sibling order, depth first; for each of its components in
//   order:
//     Awake        once in the component's life, even when the component is disabled
//     OnEnable     when the component is enabled
//   A component added to an object that is already active gets the same two hooks at once.
//
// Every frame (Player::Step, Player.h gives the whole frame):
//     Start        once, before the first Update, FixedUpdate or LateUpdate the component gets;
//                  a component enabled before the fixed steps or before the update starts in the
//                  same frame, one enabled later starts in the next frame
//     FixedUpdate  per fixed step;  Update once;  LateUpdate once
//   Only enabled components on active objects get these, and only classes that override them.
//
// Going quiet (the component is disabled, or its object leaves the active state):
//     OnDisable    when OnEnable had run; the same walk order as coming alive
//   Enabling again runs OnEnable again (Awake and Start never run twice).
//
// Destruction (Object::Destroy at the end of the frame, or Object::DestroyImmediate at once):
//     OnDisable    for each component that is enabled, the object first, then its descendants
//     OnDestroy    for each component that had its Awake, in the same order
//   then the objects are deleted and every Ref to them reads as none. While these hooks run the
//   object is inactive for good: nothing can be moved into or out of it, and components or
//   children added to it never come alive and go with it.
//
// Quitting (Application::Quit):
//     OnApplicationQuit  for every live component of every scene, active or not; then the player
//                        stops (at the end of the frame when quitting from inside one)
//
// Structural notifications: told at once, when the change is made, to the enabled components of
// active objects (a component that is disabled or inactive then reads the state again in its
// OnEnable), each object's components in order:
//     OnParentChanged         the object was moved to another parent (or to or from the scene
//                             root): for it and every object below it, the object first
//     OnChildrenChanged       a child was added, removed (moved away or destroyed) or moved
//                             among its siblings: for the parent
//     OnRectDimensionsChanged the rectangle of a rect transform changed size or pivot: for its
//                             object, and then for each object below whose rectangle follows it
//     OnCanvasHierarchyChanged  a canvas on or above the object was enabled or disabled, or the
//                             object was moved to another parent: for it and every object below
//     OnScreenChanged         the screen's size, orientation or safe area changed: for every
//                             object, once per frame at most, in the Time stage of the next frame
//   A move tells the moved tree first (OnParentChanged, then its new rectangle sizes, then
//   OnCanvasHierarchyChanged), then the old parent, then the new parent (OnChildrenChanged).
//   While a notification is told, components and objects added meanwhile do not get it, and
//   those destroyed, disabled or moved out of the told tree meanwhile are skipped (a move tells
//   the moved tree its own notifications).
//
// Where a component stands between these steps is one value, its stage (New, Awoken, Enabled,
// Started, Disabled, Dying, Dead: ComponentStage in Component.h); the moves allowed between
// stages are listed once, in detail/LifeCycle.h.
//
// Exceptions thrown by any hook are caught and logged as errors naming the hook, the component's
// type and its object's name; the walk and the frame go on. Lists walked while hooks run tolerate
// components and objects being added, disabled, destroyed or re-parented inside the hooks.
