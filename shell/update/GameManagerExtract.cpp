#include <memory>

#include "engine/core/Files.h"
#include "engine/core/Prefs.h"
#include "shell/core/AppConst.h"
#include "shell/core/AppFacade.h"
#include "shell/core/NotiConst.h"
#include "shell/update/GameManager.h"
#include "shell/update/ThreadEvent.h"
#include "shell/update/ThreadManager.h"
#include "shell/util/Util.h"

namespace skiff::shell {
namespace {
// Shared between the task and the report callback, which both run on the
// main thread (the worker's reports arrive through the mailbox).
struct ExtractState {
  float progress = 0;
  bool isFinish = false;
  std::string error;  // set with isFinish when the package could not be unpacked
};
}  // namespace

Task GameManager::ExtractFile() {
  if (Prefs::GetString("Version", "") != AppConst::AppVersion) {
    const std::string path = AppConst::ABZipPath();
    Util::Log("Extract zip file: " + path);
    UpdateView(LANG[2], 0);
    std::shared_ptr<std::string> bytes;
    if (path.find("://") != std::string::npos) {
      std::string body, error;
      co_await Fetch(path, "Failed to load ab.zip file: ", body, error);
      if (error.empty()) bytes = std::make_shared<std::string>(std::move(body));
    } else if (auto read = files::ReadAll(path)) {
      bytes = std::make_shared<std::string>(std::move(*read));
    }
    ThreadManager* worker = AppFacade::Instance()->GetManager<ThreadManager>();
    if (bytes && worker) {
      auto state = std::make_shared<ExtractState>();
      ThreadEvent ev;
      ev.Key = NotiConst::EXTRACT_FILE;
      ev.evParams = {std::shared_ptr<const std::string>(bytes), AppConst::CachePath()};
      worker->AddEvent(std::move(ev), [state](const NotiData& data) {
        if (data.evName == NotiConst::EXTRACT_UPDATE) {
          if (const float* f = std::any_cast<float>(&data.evParam)) state->progress = *f;
        } else if (data.evName == NotiConst::EXTRACT_FINISH) {
          if (const auto* e = std::any_cast<std::string>(&data.evParam)) state->error = *e;
          state->isFinish = true;
        }
      });
      bytes.reset();  // the job holds the bytes now
      for (;;) {
        if (state->isFinish) {
          const std::string& error = state->error;
          if (error.empty()) {
            Prefs::SetString("Version", AppConst::AppVersion);
            Util::Log("Extract zip file finish.");
            UpdateView(LANG[3], 1);
          } else {
            // Go on with what is there, but unpack again at the next start:
            // a full disk or an interrupted write may not happen twice.
            Util::LogError("Failed to extract ab.zip file: " + path + "\n" + error);
          }
          break;
        }
        UpdateView(LANG[2], state->progress);
        co_await EndOfFrame();
      }
    } else {
      Util::Log("Zip file is not found.");
      Prefs::SetString("Version", AppConst::AppVersion);
    }
  }
  co_await CheckVersion();
}

}  // namespace skiff::shell
