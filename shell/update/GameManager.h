#pragma once
// The update pipeline: shipped settings, server configuration, the shipped
// package, manifest comparison and downloads, completion.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/task/Task.h"
#include "shell/core/Manager.h"
#include "shell/core/PreloadViewData.h"
#include "shell/update/VersionManifest.h"

namespace skiff::shell {

class SDKAdapter;

class GameManager : public Manager {
  SKIFF_OBJECT(GameManager)
 public:
  static const std::array<std::string, 13> LANG;

  // The attributes of the last "setting" element of Setting.xml.
  struct Setting {
    std::string version, server, appid, channel;
    int build = 0;
  };
  // False, with `error` set, for malformed XML or a missing or non-numeric
  // "build".
  static bool ParseSetting(std::string_view xml, Setting& out, std::string& error);

  void OnCreate() override;
  void OnDestroy() override;

  // Adds the entries of a manifest text; a repeated name is logged and keeps
  // its first entry.
  static void DecodeVersionFile(std::string_view content, VersionManifest& manifest);
  // True for script bundles of the other architecture.
  static bool FilterAssetBundle(const std::string& name);
  // Fills `files` with the game files to download and flags every bundle
  // that must be read from the cache.
  static void CompareVersionFile(const VersionManifest& local, const VersionManifest& assets,
                                 const VersionManifest& remote, std::vector<std::string>& files);
  static void CompareDataVersionFile(const VersionManifest& local, const VersionManifest& remote,
                                     std::vector<std::string>& files);

  // "DOWNLOADS" of the configuration: 1 when absent or not a number from 1
  // to MAX_DOWNLOADS (logged).
  static size_t DownloadSlots();
  static constexpr unsigned MAX_DOWNLOADS = 32;

  Task LoadSetting();
  Task LoadConfig();
  Task ExtractFile();
  Task CheckVersion();
  const PreloadViewData& viewData() const { return mViewData; }

  // Restarts the game inside the process: scene 0 again, a new script
  // state, the pipeline from the configuration step.
  void ExitGame();
  // Deletes the local manifests (so every cached file is checked again),
  // then ExitGame.
  void RepairGame();

 private:
  void OnSceneLoaded(int scene);
  Task ReloadFirstScene();
  Task RestartGame();
  void UpdateView(const std::string& label, float progress);
  // `address` with "?r=" and the current time in milliseconds, so that no
  // cache answers it.
  static std::string WithFreshQuery(const std::string& address);
  void UpdateComplete();
  // Gets `url` into `body`. On failure `error` holds the request's error
  // (empty on success) and `failure` + url + "\n" + error is logged.
  static Task Fetch(std::string url, std::string failure, std::string& body, std::string& error);
  // One manifest of the version check, from `address` with a fresh query,
  // logged as `check` + the address. On failure the error is logged as
  // `failure` + the address, shown after `failLabel` for 3 s, and `text`
  // stays empty.
  Task FetchManifest(const std::string& address, const std::string& check, const std::string& failure,
                     const std::string& failLabel, std::optional<std::string>& text);
  // Downloads `names` into the cache, verified against `remote`, retrying a
  // failed file every 2 s: one at a time, or as many at once as the
  // configuration's "DOWNLOADS" allows, always handed over in manifest order.
  Task DownloadFiles(const std::vector<std::string>& names, const VersionManifest& remote, const std::string& baseUri,
                     const std::string& label, const std::string& failLabel, uint64_t& done, uint64_t total);
  // The names of `remote` that pass `wanted` and are not current in the
  // cache (by the local manifest, else by digest), in manifest order.
  static std::vector<std::string> StaleNames(const VersionManifest& local, const VersionManifest& remote,
                                             const std::vector<std::string>& wanted);

  PreloadViewData mViewData;
  ObjectRef<SDKAdapter> mAdapter;
  int mSceneListener = -1;
};

}  // namespace skiff::shell
