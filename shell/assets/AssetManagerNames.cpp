// Path → bundle name through the packing rules of assetconfig.ab.
#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/assets/TextAsset.h"
#include "shell/assets/AssetManager.h"
#include "shell/core/AppConst.h"
#include "shell/util/Util.h"

namespace skiff::shell {
namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = s.find(sep); at != std::string::npos; at = s.find(sep, start)) {
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(s.substr(start));
  return parts;
}

std::string Underscored(std::string s) {
  std::replace(s.begin(), s.end(), '/', '_');
  return s;
}

// All folders and the file name up to the first ".", slashes as "_".
std::string WholeStem(const std::string& path) { return Underscored(path.substr(0, path.find('.'))); }

// Rule numbers other than 1 to 4 count as no rule.
int RuleOf(const std::map<std::string, int32_t>& config, const std::string& key) {
  auto it = config.find(key);
  if (it == config.end() || it->second < 1 || it->second > 4) return 0;
  return it->second;
}

}  // namespace

std::string AssetManager::GetAssetBundleName(const std::string& path) {
  const std::string lower = Lower(path);
  if (auto it = mAssetIndex.find(lower); it != mAssetIndex.end()) return it->second;

  const std::vector<std::string> parts = Split(path, '/');
  std::string built;
  int rule = 0;
  if (parts.size() > 2) {
    const std::string key = parts[0] + "/" + parts[1];
    rule = RuleOf(mAssetConfig, key);
    if (rule == 1 || rule == 4) {
      built = Underscored(key);
    } else if (rule == 2) {
      built = WholeStem(path);
    } else if (rule == 3) {
      built = parts.size() == 3 ? Underscored(key) : Underscored(key) + "_" + parts[2];
    }
  }
  if (rule == 0) {
    rule = RuleOf(mAssetConfig, parts[0]);
    if (rule == 1 || rule == 4) {
      built = parts[0];
    } else if (rule == 2) {
      built = WholeStem(path);
    } else if (rule == 3 && parts.size() >= 2) {
      built = parts[0] + "_" + parts[1];
    } else {
      Util::Log("Failed to get AssetBundle name: " + path);
      return {};
    }
  }
  std::string name = Lower(built) + ".ab";
  mAssetIndex[lower] = name;
  return name;
}

bool AssetManager::ReadAssetConfig(std::string* why) {
  std::unique_ptr<AssetBundle> bundle;
  auto* asset = dynamic_cast<TextAsset*>(
      OpenIndexAsset("assetconfig.ab", "AssetConfig", TextAsset::StaticType(), "text asset AssetConfig", bundle, why));
  if (!asset) return false;
  const std::string text = asset->text();
  bundle.reset();  // the rules are copied out; the text asset goes with its bundle

  std::vector<std::string> lines = Split(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // a final line feed is harmless
  for (const std::string& line : lines) {
    const size_t bar = line.find('|');
    if (bar == std::string::npos) {
      *why = "assetconfig.ab: line without '|': " + line;
      return false;
    }
    const std::string key = line.substr(0, bar);
    std::string number = line.substr(bar + 1);
    if (!number.empty() && number.back() == '\r') number.pop_back();
    int32_t rule = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), rule);
    if (number.empty() || ec != std::errc() || end != number.data() + number.size()) {
      *why = "assetconfig.ab: rule is not a number: " + line;
      return false;
    }
    if (!mAssetConfig.emplace(key, rule).second) {
      *why = "assetconfig.ab: repeated key: " + key;
      return false;
    }
  }
  return true;
}

}  // namespace skiff::shell
