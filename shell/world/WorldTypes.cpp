/*
 * Makes the world scene's components and two of their enums known by calling StaticType() on each
 * component class and then declaring the enums' names and values.
 */
#include "shell/world/WorldTypes.h"

#include "engine/core/TypeRegistry.h"
#include "shell/world/CharacterAnimation.h"
#include "shell/world/CharacterData.h"
#include "shell/world/CharacterFollower.h"
#include "shell/world/MainCharacterAnimation.h"
#include "shell/world/PlayerCharacterAnimation.h"
#include "shell/world/SceneController.h"
#include "shell/world/UICharacter.h"
#include "shell/world/UIFogImage.h"
#include "shell/world/UIImageAnimation.h"
#include "shell/world/UIScrapeImage.h"
#include "shell/world/UISpriteAnimation.h"
#include "shell/world/UISpriteRenderAnimation.h"

namespace skiff::shell {
// The returned types are dropped: the calls are made for what they do. A new component of this
// scene needs its own line here.
void RegisterWorldTypes() {
  UISpriteAnimation::StaticType();
  UISpriteRenderAnimation::StaticType();
  UIImageAnimation::StaticType();
  CharacterData::StaticType();
  CharacterAnimation::StaticType();
  PlayerCharacterAnimation::StaticType();
  MainCharacterAnimation::StaticType();
  CharacterFollower::StaticType();
  UICharacter::StaticType();
  UIFogImage::StaticType();
  UIScrapeImage::StaticType();
  SceneController::StaticType();
  // Scripts reach these as CharacterAnimation.Status and UICharacter.Status.
  using S = CharacterAnimation::Status;
  // The names in quotes are what scripts write, so renaming one breaks the scripts that use it.
  DeclareEnum<S>("CharacterAnimation.Status",
                 {{"Down", S::Down}, {"Left", S::Left}, {"Right", S::Right}, {"Up", S::Up}, {"None", S::None}});
  using U = UICharacter::Status;
  // This enum has no None, unlike the one above, so the two lists cannot be shared.
  DeclareEnum<U>("UICharacter.Status", {{"Down", U::Down}, {"Left", U::Left}, {"Right", U::Right}, {"Up", U::Up}});
}
}  // namespace skiff::shell
