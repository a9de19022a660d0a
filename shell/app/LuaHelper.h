#pragma once
// Helpers for the scripts: class tables by name and the managers they may
// use (scripts cannot reach the facade's generic manager lookup).
#include <string>

#include "engine/core/TypeRegistry.h"

namespace skiff::shell {

class LangManager;
class LayerManager;
class AssetManager;
class NetworkManager;
class AudioManager;
class GameManager;

class LuaHelper {
  SKIFF_STATIC_CLASS(LuaHelper)
 public:
  // The class registered under `classname`, or null.
  static const TypeInfo* GetType(const std::string& classname);
  static LangManager* GetLangManager();
  static LayerManager* GetLayerManager();
  static AssetManager* GetAssetManager();
  static NetworkManager* GetNetManager();
  static AudioManager* GetAudioManager();
  static GameManager* GetGameManager();
};

}  // namespace skiff::shell
