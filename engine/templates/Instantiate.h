#pragma once
// Instantiation: fresh copies of a template or of a live scene-object subtree, and saving a
// subtree as a template.
//
// A copy is built off-scene first: every object, then every component, then every stored field
// with its references remapped onto the copy. Only a complete copy is attached (under `parent`,
// or at the root of the active scene), so a refused template leaves nothing behind. Attaching
// runs the life cycle in the engine's order (LifeCycle.h): creation hooks run once the whole copy
// exists, so a component can find its siblings and children and its references are set; objects
// that are inactive get theirs when they are activated. The copy's root is named after the
// original with "(Clone)" appended.
//
// `worldPositionStays`: with true the copy keeps the original's world position, rotation and
// scale (a template's root values count as world values); with false its root takes the
// original's local values under its new parent.
//
//     SceneObject* corvid = engine::Instantiate(*asset, launcher->transform());
//     corvid->SetName("Corvid");
//     SceneObject* twin = engine::Instantiate(*corvid);    // references inside point into twin

#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/SceneObject.h"
#include "engine/templates/TemplateAsset.h"

namespace engine {

// A new instance of `asset`; none, with the reason logged, when the template is refused or there
// is no place for it (no parent and no Player on this thread).
SceneObject* Instantiate(const TemplateAsset& asset, Transform* parent = nullptr,
                         bool worldPositionStays = false);

// A deep copy of `original` and its subtree with their stored fields. References into the
// subtree point into the copy; references to anything else (other objects, assets) stay as they
// are. None, with the reason logged, when a component's class is not registered or cannot be
// created by name.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr,
                         bool worldPositionStays = false);

// The template form of `root` and its subtree. Objects flagged DontSaveInEditor or
// DontSaveInBuild (and what lies below them) are left out; a reference to anything outside what is
// saved becomes a path for an asset that has one (Asset::assetPath) and null otherwise, with a
// warning. None, with the reason logged, when a component's class is not registered.
std::optional<nlohmann::ordered_json> SaveTemplate(const SceneObject& root);

}  // namespace engine
