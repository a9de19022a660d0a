#include <algorithm>
#include <charconv>
#include <deque>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "engine/core/Cpus.h"
#include "engine/core/Files.h"
#include "engine/net/WebRequest.h"
#include "engine/thread/WorkQueue.h"
#include "shell/assets/AssetManager.h"
#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/core/Config.h"
#include "shell/native/SDKAdapter.h"
#include "shell/update/DownloadVerifier.h"
#include "shell/update/GameManager.h"
#include "shell/update/ManifestName.h"
#include "shell/update/PartialDownload.h"
#include "shell/util/Util.h"

namespace skiff::shell {
namespace fs = std::filesystem;

namespace {
// The name's place in the cache, or nothing (logged) when it would escape
// it or is no name a packer may write.
std::optional<fs::path> CacheTarget(const std::string& name) {
  std::optional<fs::path> p;
  if (ManifestName::Problem(name).empty()) p = files::ResolveInside(AppConst::CachePath(), name);
  if (!p) Util::LogWarning("Skipped unsafe manifest name: " + name);
  return p;
}

void Decode(const fs::path& path, VersionManifest& m) {
  if (auto text = files::ReadAll(path)) GameManager::DecodeVersionFile(*text, m);
}

struct Digest {
  std::string value;
  std::string error;
};

// MD5 of every path, several files at once on the engine's workers;
// results in input order.
std::vector<Digest> HashAll(const std::vector<std::string>& paths) {
  std::vector<Digest> out(paths.size());
  Engine::Instance()->System<WorkQueue>().ParallelFor(paths.size(), UsableCpus(), [&](size_t i, unsigned) {
    try {
      out[i].value = Util::MD5File(paths[i]);
    } catch (const std::exception& e) {
      out[i].error = e.what();
    }
  });
  return out;
}
}  // namespace

void GameManager::DecodeVersionFile(std::string_view content, VersionManifest& m) {
  size_t start = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(start, end - start);
    start = end + 1;
    // Fields at "|"; a CR before the LF stays part of the last field.
    std::vector<std::string_view> f;
    for (size_t pos = 0;;) {
      size_t bar = line.find('|', pos);
      f.push_back(line.substr(pos, bar == std::string_view::npos ? std::string_view::npos : bar - pos));
      if (bar == std::string_view::npos) break;
      pos = bar + 1;
    }
    if (f.size() < 2) continue;
    std::string name(f[0]);
    if (m.dict.count(name)) {
      Util::Log("Same key name:" + name);
      continue;
    }
    // Only a size the line gives counts: it bounds the download.
    uint64_t size = 0;
    bool sized = false;
    if (f.size() > 2) {
      std::string_view s = f[2];
      while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
      sized = std::from_chars(s.data(), s.data() + s.size(), size).ec == std::errc();
    }
    m.names.push_back(name);
    m.dict.emplace(name, std::string(f[1]));
    if (sized) m.size.emplace(std::move(name), size);
  }
}

bool GameManager::FilterAssetBundle(const std::string& name) {
  if (!name.starts_with("lua") || name == "luaconfig.ab") return false;
  return !name.starts_with(AppConst::Is32Bit() ? "lua32" : "lua64");
}

std::vector<std::string> GameManager::StaleNames(const VersionManifest& local, const VersionManifest& remote,
                                                 const std::vector<std::string>& wanted) {
  // Only cached files whose local entry differs are hashed, all at once;
  // the decisions then follow the manifest's order.
  std::vector<bool> exists(wanted.size());
  std::vector<std::string> toHash;
  std::vector<size_t> hashIndex(wanted.size(), SIZE_MAX);
  for (size_t i = 0; i < wanted.size(); ++i) {
    const std::string& name = wanted[i];
    fs::path target = *files::ResolveInside(AppConst::CachePath(), name);
    std::error_code ec;
    exists[i] = fs::exists(target, ec);
    if (exists[i] && !local.Has(name, remote.dict.at(name))) {
      hashIndex[i] = toHash.size();
      toHash.push_back(target.string());
    }
  }
  std::vector<Digest> digests = HashAll(toHash);
  std::vector<std::string> stale;
  for (size_t i = 0; i < wanted.size(); ++i) {
    const std::string& name = wanted[i];
    if (!exists[i]) {
      stale.push_back(name);
      continue;
    }
    if (hashIndex[i] == SIZE_MAX) continue;  // the local manifest has it current
    const Digest& d = digests[hashIndex[i]];
    if (!d.error.empty()) {
      // An unreadable cached file is fetched again.
      Util::LogWarning(d.error);
      stale.push_back(name);
    } else if (d.value != remote.dict.at(name)) {
      stale.push_back(name);
    }
  }
  return stale;
}

void GameManager::CompareVersionFile(const VersionManifest& local, const VersionManifest& assets,
                                     const VersionManifest& remote, std::vector<std::string>& files) {
  AssetManager* assetManager = AppFacade::Instance()->GetManager<AssetManager>();
  std::vector<std::string> wanted;
  for (const std::string& name : remote.names) {
    if (FilterAssetBundle(name)) continue;
    if (assets.Has(name, remote.dict.at(name))) continue;  // the shipped copy is current
    if (!CacheTarget(name)) continue;
    if (assetManager) assetManager->AddAssetFlag(name);
    wanted.push_back(name);
  }
  auto stale = StaleNames(local, remote, wanted);
  files.insert(files.end(), stale.begin(), stale.end());
}

void GameManager::CompareDataVersionFile(const VersionManifest& local, const VersionManifest& remote,
                                         std::vector<std::string>& files) {
  std::vector<std::string> wanted;
  for (const std::string& name : remote.names)
    if (!FilterAssetBundle(name) && CacheTarget(name)) wanted.push_back(name);
  auto stale = StaleNames(local, remote, wanted);
  files.insert(files.end(), stale.begin(), stale.end());
}

Task GameManager::DownloadFiles(const std::vector<std::string>& names, const VersionManifest& remote,
                                const std::string& baseUri, const std::string& label, const std::string& failLabel,
                                uint64_t& done, uint64_t total) {
  // Up to DownloadSlots() files on the wire; whatever order they end in,
  // they are handed over in the manifest's: the verifier checks each in turn
  // while the next ones download. A file that fails its check is shown and
  // fetched again like one whose download failed.
  const size_t slots = DownloadSlots();
  DownloadVerifier verifier;
  struct Transfer {
    std::string name, url;
    std::shared_ptr<WebRequest> request;
    uint64_t resumedFrom = 0;
  };
  std::deque<std::string> pending(names.begin(), names.end());
  std::deque<Transfer> running;  // in manifest order
  const std::string cache = AppConst::CachePath();
  auto start = [&](const std::string& name) {
    // The name stays as it is on disk; only the request escapes it.
    Transfer t{name, WithFreshQuery(baseUri + WebRequest::EscapePath(name)), nullptr, 0};
    Util::Log("Update file: " + t.url);
    // Written in the cache's folder of unfinished files and moved into place
    // once verified, so an interrupted update never leaves a half file under
    // a real name; what arrived before a failure or an ended run is kept.
    const std::optional<uint64_t> size = remote.GivenSize(name);
    const PartialDownload partial(cache, name, remote.dict.at(name), size);
    t.resumedFrom = partial.ResumeFrom();
    t.request = WebRequest::GetToFile(t.url, partial.file().string());
    if (size) t.request->SetMaxBytes(*size);
    if (t.resumedFrom > 0) t.request->SetResumeFrom(t.resumedFrom);
    t.request->Send();
    return t;
  };
  auto report = [&] {
    uint64_t current = 0;
    // Resumed bytes count from the start (once), unless the file starts over.
    for (const Transfer& t : running)
      current +=
          t.request->responseCode() == 200 ? t.request->fileBytes() : std::max(t.request->fileBytes(), t.resumedFrom);
    UpdateView(label, total ? static_cast<float>(done + current) / static_cast<float>(total) : 1);
  };
  auto showFailure = [&](const std::string& url, const std::string& name, const std::string& error) {
    Util::LogError("Failed to load '" + url + "'.\n" + error);
    UpdateView(failLabel + name, 0);
  };
  for (;;) {
    for (auto& f : verifier.TakeFailures()) {
      done -= f.job.bytes;  // counted again when it arrives intact
      showFailure(f.job.url, f.job.name, f.error);
      co_await Seconds(2);
      pending.push_front(f.job.name);
    }
    // Finished transfers are handed over at their turn only.
    while (!running.empty() && running.front().request->isDone()) {
      Transfer t = std::move(running.front());
      running.pop_front();
      WebRequest& req = *t.request;
      const PartialDownload partial(cache, t.name, remote.dict.at(t.name), remote.GivenSize(t.name));
      if (!req.isError()) {
        done += req.fileBytes();
        verifier.Add({t.name, t.url, partial.file(), *files::ResolveInside(cache, t.name), remote.dict.at(t.name),
                      req.fileBytes()});
        continue;
      }
      showFailure(t.url, t.name, req.error());
      // Bytes worth keeping stay for the retry to resume from.
      if (req.overLimit() || req.responseCode() >= 400 || req.fileBytes() == 0) partial.Discard();
      t.request.reset();
      co_await Seconds(2);
      running.push_front(start(t.name));
    }
    // Files that ended out of turn wait on disk and free their slot.
    std::vector<WebRequest*> unfinished;
    for (const Transfer& t : running)
      if (!t.request->isDone()) unfinished.push_back(t.request.get());
    while (unfinished.size() < slots && !pending.empty()) {
      running.push_back(start(pending.front()));
      pending.pop_front();
      unfinished.push_back(running.back().request.get());
    }
    if (running.empty()) {
      if (verifier.Idle()) break;
      report();
      co_await NextFrame();
      continue;
    }
    report();
    if (!unfinished.empty()) co_await WebRequest::AnyDone(std::move(unfinished), true);
  }
}

size_t GameManager::DownloadSlots() {
  const std::string value = Config::Get("DOWNLOADS");
  if (value.empty()) return 1;
  unsigned n = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > MAX_DOWNLOADS) {
    Util::LogWarning("DOWNLOADS must be a number from 1 to " + std::to_string(MAX_DOWNLOADS) + ", not \"" + value +
                     "\"; downloading one file at a time");
    return 1;
  }
  return n;
}

Task GameManager::FetchManifest(const std::string& address, const std::string& check, const std::string& failure,
                                const std::string& failLabel, std::optional<std::string>& text) {
  const std::string url = WithFreshQuery(address);
  Util::Log(check + url);
  std::string body, error;
  co_await Fetch(url, failure, body, error);
  if (!error.empty()) {
    UpdateView(failLabel + error, 0);
    co_await Seconds(3);
    co_return;
  }
  text = std::move(body);
}

Task GameManager::CheckVersion() {
  // A manifest failure shows for 3 s, then the whole check runs again.
  for (;;) {
    UpdateView(LANG[4], 1);
    const std::string cache = AppConst::CachePath();
    VersionManifest local, shipped, remote, localData, remoteData;
    std::error_code ec;
    if (fs::exists(cache + AppConst::VerionName, ec))
      Decode(cache + AppConst::VerionName, local);
    else if (!fs::exists(cache, ec))
      fs::create_directories(cache, ec);
    if (SDKAdapter* adapter = mAdapter.get())
      DecodeVersionFile(adapter->LoadAssetText(AppConst::AssetsPath() + AppConst::VerionName), shipped);

    std::optional<std::string> gameText;
    co_await FetchManifest(AppConst::AssetBundleURI() + AppConst::VerionName,
                           "check game version: ", "Failed to load version file: ", LANG[5], gameText);
    if (!gameText) continue;
    DecodeVersionFile(*gameText, remote);
    std::vector<std::string> gameFiles, dataFiles;
    CompareVersionFile(local, shipped, remote, gameFiles);
    UpdateView(LANG[6], 1);

    if (fs::exists(cache + AppConst::XVersionName, ec)) Decode(cache + AppConst::XVersionName, localData);
    std::optional<std::string> dataText;
    co_await FetchManifest(AppConst::DataURI() + AppConst::XVersionName,
                           "check data version: ", "Failed to load data version file: ", LANG[7], dataText);
    if (!dataText) continue;
    DecodeVersionFile(*dataText, remoteData);
    CompareDataVersionFile(localData, remoteData, dataFiles);

    if (gameFiles.empty() && dataFiles.empty()) {
      UpdateComplete();
      co_return;
    }
    // Unfinished downloads of files still wanted are resumed; others go.
    std::unordered_set<std::string> wanted;
    for (const auto& n : gameFiles)
      wanted.insert(PartialDownload(cache, n, remote.dict.at(n), remote.GivenSize(n)).file().filename().string());
    for (const auto& n : dataFiles)
      wanted.insert(
          PartialDownload(cache, n, remoteData.dict.at(n), remoteData.GivenSize(n)).file().filename().string());
    PartialDownload::RemoveAllBut(cache, wanted);
    uint64_t total = 0, done = 0;
    for (const auto& n : gameFiles) total += remote.SizeOf(n);
    for (const auto& n : dataFiles) total += remoteData.SizeOf(n);
    Util::Log("Total Download Bytes: " + std::to_string(total / 1024) + " KB...");

    std::string error;
    co_await DownloadFiles(gameFiles, remote, AppConst::AssetBundleURI(), LANG[8], LANG[9], done, total);
    if (!files::WriteAtomic(cache + AppConst::VerionName, *gameText, &error))
      Util::LogError("Cannot write the game manifest: " + error);
    co_await DownloadFiles(dataFiles, remoteData, AppConst::DataURI(), LANG[10], LANG[11], done, total);
    if (!files::WriteAtomic(cache + AppConst::XVersionName, *dataText, &error))
      Util::LogError("Cannot write the data manifest: " + error);
    UpdateComplete();
    co_return;
  }
}

}  // namespace skiff::shell
