/*
 * Runs the first steps of the update as a chain of tasks and reports progress to the view by
 * notifications. OnCreate starts LoadSetting, which copies the shipped settings into AppConst and
 * then awaits LoadConfig. LoadConfig fetches the server configuration until it succeeds, then
 * finishes at once, stops at a client that is too old, or goes on to ExtractFile. UpdateComplete
 * ends the pipeline and sends the startup notification.
 */
#include "shell/update/GameManager.h"

#include <charconv>

#include <pugixml.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/net/WebRequest.h"
#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/core/Config.h"
#include "shell/core/NotiConst.h"
#include "shell/native/SDKAdapter.h"
#include "shell/update/ThreadManager.h"
#include "shell/util/Util.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(GameManager, Manager::StaticType()) {
  t.describe("The update pipeline and the in-process restart");
  t.method("ExitGame", &GameManager::ExitGame, "Restarts the game: scene 0, a new script state, the update again");
  t.method("RepairGame", &GameManager::RepairGame, "Forgets the local manifests, then ExitGame");
}

// The texts are used by position (0 for loading the configuration, 1 for a client that is too old,
// 12 for completion), so the order must not change.
const std::array<std::string, 13> GameManager::LANG = {
    "加载服务器配置文件", "你的客户端版本过低, 请更新!",
    "正在解压文件",       "解压文件完成",
    "正在检查游戏版本",   "检查游戏版本失败:",
    "正在检查配置版本",   "检查配置版本失败:",
    "正在更新文件",       "更新文件失败: ",
    "正在更新配置",       "更新配置失败: ",
    "版本更新完成",
};

namespace {
// A whole decimal number, or nothing.
std::optional<int> ParseInt(std::string_view s) {
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be used up: "12" gives 12, while "12a", " 12", an empty text and a number
  // too large for an int give nothing.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}
}  // namespace

bool GameManager::ParseSetting(std::string_view xml, Setting& out, std::string& error) {
  pugi::xml_document doc;
  if (auto parsed = doc.load_buffer(xml.data(), xml.size()); !parsed) {
    error = parsed.description();
    return false;
  }
  // Every "setting" element at any depth counts; the last one wins.
  pugi::xml_node setting;
  for (pugi::xpath_node n : doc.select_nodes("//setting")) setting = n.node();
  if (!setting) {
    error = "no setting element";
    return false;
  }
  // A missing attribute reads as an empty string, which ParseInt refuses, so both cases end in the
  // same error.
  auto build = ParseInt(setting.attribute("build").as_string());
  if (!build) {
    // Without a build number the settings cannot be applied.
    error = "the build attribute is missing or not a number";
    return false;
  }
  // Written only after every check has passed, so a failure leaves the caller's setting as it was.
  out = {setting.attribute("version").as_string(), setting.attribute("server").as_string(),
         setting.attribute("appid").as_string(), setting.attribute("channel").as_string(), *build};
  return true;
}

void GameManager::OnCreate() {
  mViewData = {};
  // Keeps this object through scene loads, as the restart loads scene 0 again while the pipeline
  // lives here.
  DontDestroyOnLoad(gameObject());
  mAdapter = SDKAdapter::Instance();
  StartTask(this, LoadSetting());
}

void GameManager::OnDestroy() { Util::Log("GameManager was destroyed"); }

std::string GameManager::WithFreshQuery(const std::string& address) {
  // The address must come without a query of its own, since a "?" is added in any case.
  return address + "?r=" + std::to_string(Util::GetTime());
}

void GameManager::UpdateView(const std::string& label, float progress) {
  mViewData.label = label;
  // Only the upper end is limited: 1.2 becomes 1, while the -1 that LoadConfig sends with the text
  // about an old client goes through unchanged.
  mViewData.progress = progress > 1 ? 1 : progress;
  AppFacade::Instance()->SendNotification(NotiConst::UPDATE_PROGRESS, mViewData);
}

Task GameManager::LoadSetting() {
  const std::string path = AppConst::SettingPath();
  Util::Log("Load Setting File...\n" + path);
  std::string bytes;
  if (path.find("://") != std::string::npos) {
    std::string error;
    co_await Fetch(path, "Failed to Load Setting Xml: ", bytes, error);
    // Fetch has already logged the error. Unlike the configuration, the settings are not tried
    // again, and the pipeline ends here.
    if (!error.empty()) co_return;
  } else {
    auto read = files::ReadAll(path);
    if (!read) {
      Util::LogError("Failed to Load Setting Xml: " + path + "\n" + "the file cannot be read");
      co_return;
    }
    bytes = std::move(*read);
  }
  Util::Log("Read Setting File...");
  Setting setting;
  std::string error;
  if (!ParseSetting(bytes, setting, error)) {
    Util::LogError("Failed to Load Setting Xml: " + path + "\n" + error);
    co_return;
  }
  // These must be set before LoadConfig runs, which compares AppBuild with the lowest build the
  // server accepts.
  AppConst::AppVersion = setting.version;
  AppConst::ConfigURI = setting.server;
  AppConst::AppID = setting.appid;
  AppConst::AppChannel = setting.channel;
  AppConst::AppBuild = setting.build;
  co_await LoadConfig();
}

Task GameManager::LoadConfig() {
  // Retried every 3 s of game time, each attempt with a fresh address.
  for (;;) {
    const std::string url = WithFreshQuery(AppConst::ConfigPath());
    Util::Log("Load Config File: " + url);
    UpdateView(LANG[0], 0);
    std::string text, error;
    co_await Fetch(url, "Failed to Load Config File: ", text, error);
    if (!error.empty()) {
      co_await Seconds(3);
      continue;
    }
    UpdateView(LANG[0], 1);
    Util::Log("Load config finish\n" + text);
    Config::Set(text);
    break;
  }
  // Logging is on unless the value is exactly "0"; debug and verify are off unless it is exactly
  // "1".
  AppConst::IsLogger = Config::Get("LOGGER") != "0";
  AppConst::IsDebug = Config::Get("DEBUG") == "1";
  AppConst::IsVerify = Config::Get("VERIFY") == "1";
  // Verify mode skips the build check and ExtractFile and goes straight to completion.
  if (AppConst::IsVerify) {
    UpdateComplete();
    co_return;
  }
  // With a BUILD of 120, build 119 stops here and 120 goes on. A BUILD that is not a number sets
  // no limit.
  if (auto lowest = ParseInt(Config::Get("BUILD")); lowest && AppConst::AppBuild < *lowest) {
    UpdateView(LANG[1], -1);
    co_return;
  }
  co_await ExtractFile();
}

// `body` and `error` are references, so the caller must keep them alive until the task ends; the
// callers here do so by awaiting it at once. On failure `body` is left as it was.
Task GameManager::Fetch(std::string url, std::string failure, std::string& body, std::string& error) {
  auto req = WebRequest::Get(url);
  req->Send();
  co_await *req;
  error = req->error();
  if (!error.empty()) {
    Util::LogError(failure + url + "\n" + error);
    co_return;
  }
  body = req->text();
}

void GameManager::UpdateComplete() {
  Util::Log("Check version finish...");
  Util::CollectGarbage();
  UpdateView(LANG[12], 1);
  AppFacade* app = AppFacade::Instance();
  // The thread manager is removed before the startup notification goes out, so what that
  // notification starts no longer finds it.
  app->RemoveManager<ThreadManager>();
  app->SendNotification(NotiConst::STARTUP);
}

}  // namespace skiff::shell
