#pragma once
// Builds a content folder into the shipped folder and the update server's
// folder (README, "Building content"). Every problem is reported as
// "<file>: <reason>"; nothing is written outside OUT.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "apps/skiff-pack/AssetImporter.h"
#include "shell/assets/PackingRules.h"

namespace skiff::pack {

struct PackOptions {
  std::filesystem::path content;
  std::filesystem::path out;
  std::string server;  // replaces "${SERVER}" in Setting.xml and config.txt
  std::string platform = "android";
  bool quiet = false;
};

class ContentPacker {
 public:
  static constexpr const char* SERVER_PLACEHOLDER = "${SERVER}";

  explicit ContentPacker(PackOptions options) : mOptions(std::move(options)) {}
  // 0 on success; 1 after printing every error found.
  int Run();

 private:
  struct Bundle {
    std::vector<const ImportedAsset*> assets;
    std::set<std::string> dependencies;
  };

  // "skiff-pack: <file>: <why>" (or the message as it is); counts an error.
  bool Fail(const std::filesystem::path& file, const std::string& why);
  bool Fail(const std::string& message);
  std::string Shown(const std::filesystem::path& file) const;
  bool CheckOutput();
  bool ReadSettings();
  bool ReadRules();
  bool ReadShipList();
  bool ImportAssets();
  bool AddTileSprites();
  bool ReadScripts();
  void AddScript(const std::string& relative, const std::string& text, const std::filesystem::path& source);
  bool AssignBundles();
  bool WriteBundles();
  bool WriteData();
  bool WriteSettings();
  // "app", "zip" or "" (server only): the first ship.txt line that matches.
  std::string ShippedWhere(const std::string& bundle) const;
  std::vector<std::filesystem::path> FilesUnder(const std::string& folder) const;
  std::string Substituted(const std::string& text) const;
  // The folder below the server root a "${SERVER}..." address points at.
  std::string ServerFolderOf(const std::string& address, const std::string& fallback) const;

  PackOptions mOptions;
  int mErrors = 0;
  std::string mSettingText;
  std::string mConfigText;
  std::string mVersion;
  std::string mConfigFolder;
  std::string mResFolder;
  std::string mDataFolder;
  shell::PackingRules::Table mRules;
  std::string mRulesText;                                      // the assetconfig text
  std::vector<std::pair<std::string, std::string>> mShipList;  // pattern, where
  std::vector<ImportedAsset> mAssets;                          // content assets, then the scripts of both widths
  std::map<std::string, Bundle> mBundles;
  std::map<std::string, std::string> mBundleOfName;  // asset or sub-asset name -> bundle
  size_t mScriptCount = 0;
  size_t mShippedCount = 0;
  size_t mZippedCount = 0;
};

}  // namespace skiff::pack
