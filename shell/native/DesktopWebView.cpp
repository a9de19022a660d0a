/*
 * Hands URLs to an external opener program and only logs the other page requests. Load starts the
 * opener without waiting and records its pid in mChildren. Reap, run at the next Load and at
 * destruction, collects the openers that have ended so they do not linger as zombies.
 */
#include "shell/native/DesktopWebView.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include "shell/util/Util.h"

extern char** environ;

namespace skiff::shell {

DesktopWebView::~DesktopWebView() { Reap(); }

void DesktopWebView::Show(int top, int bottom, int left, int right) {
  Util::Log("WebView: no page view on the desktop (show " + std::to_string(top) + "," + std::to_string(bottom) + "," +
            std::to_string(left) + "," + std::to_string(right) + ")");
}

void DesktopWebView::Load(const std::string& url) {
  Reap();
  // The URL goes as one argument straight to the program: no shell parses it.
  std::string program = opener;
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so err is what strerror needs, not errno.
  const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (err != 0) {
    Util::LogWarning("WebView: could not start " + program + ": " + std::strerror(err));
    return;
  }
  mChildren.push_back(pid);
  Util::Log("WebView: opened " + url + " in the browser");
}

void DesktopWebView::Close() { Util::Log("WebView: close (nothing open on the desktop)"); }

void DesktopWebView::CallJS(const std::string& funName, const std::string& /*msg*/) {
  Util::Log("WebView: no page to call " + funName + " in on the desktop");
}

void DesktopWebView::Reap() {
  // waitpid gives 0 while the child still runs; its pid or -1 leaves nothing to wait for.
  std::erase_if(mChildren, [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace skiff::shell
