/*
 * Loads picture bytes by one of two routes and puts them on the object's raw image. OnStart picks
 * the route from the path: LoadURL downloads in a task, LoadStream reads a packed asset within the
 * call. Both first call Begin, which stops the running task and raises the load number that Fetch
 * compares after its wait. Both routes end in Show, or in Hide when there is nothing to show.
 */
#include "shell/ui/UIStreamImage.h"

#include <cctype>

#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Files.h"
#include "engine/core/SceneObject.h"
#include "engine/net/WebRequest.h"
#include "shell/native/SDKAdapter.h"
#include "shell/util/Util.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIStreamImage, Behaviour::StaticType()) {
  t.describe("Shows a picture from a web address or the packed assets on its raw image.");
  t.field("path", &UIStreamImage::path, "A web address (with \"://\") or a path inside the packed assets.");
  t.method("LoadURL", &UIStreamImage::LoadURL, "Loads the picture at an http or https address.").params("url");
  t.method("LoadStream", &UIStreamImage::LoadStream, "Loads a picture from the packed assets.").params("path");
}

namespace {
bool IsWebAddress(const std::string& url) {
  std::string lower;
  for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}
}  // namespace

void UIStreamImage::OnStart() {
  if (path.empty()) return;
  if (path.find("://") != std::string::npos)
    LoadURL(path);
  else
    LoadStream(path);
}

RawImage* UIStreamImage::Image() {
  // Looked up when first needed and again while none is found; mWarned keeps a missing image to
  // one warning.
  if (!mImage.get()) mImage = gameObject()->GetComponent<RawImage>();
  RawImage* image = mImage.get();
  if (!image && !mWarned) {
    Console::Warning("UIStreamImage " + gameObject()->name() + ": no RawImage on the object");
    mWarned = true;
  }
  return image;
}

uint64_t UIStreamImage::Begin() {
  mTask.Stop();
  mTask = {};
  return ++mLoad;
}

void UIStreamImage::LoadURL(const std::string& url) {
  const uint64_t load = Begin();
  if (!IsWebAddress(url)) {
    Util::Log("Failed to Load Texture: " + url + "\nnot an http or https address");
    Hide();
    return;
  }
  mTask = StartTask(this, Fetch(url, load));
}

// The address is taken by value because the task goes on after LoadURL has returned and its
// caller's string may be gone.
Task UIStreamImage::Fetch(std::string url, uint64_t load) {
  auto req = WebRequest::Get(url);
  req->Send();
  co_await *req;
  if (load != mLoad) co_return;  // a newer load took over
  if (req->isError()) {
    Util::Log("Failed to Load Texture: " + url + "\n" + req->error());
    Hide();
    co_return;
  }
  const std::string bytes = req->text();
  req.reset();
  Show(bytes);
}

void UIStreamImage::LoadStream(const std::string& file) {
  // The number is not needed here: this load ends before the call returns. Begin still has to drop
  // a download under way, which could otherwise replace this picture later.
  Begin();
  // Only files of the packed assets: no address, no way out of the folder.
  const std::string root = Application::streamingAssetsPath();
  std::optional<std::filesystem::path> full;
  if (file.find("://") == std::string::npos && !root.empty()) full = files::ResolveInside(root, file);
  if (!full) {
    Util::Log("Failed to Load Texture: " + file + "\nnot a path inside the packed assets");
    Hide();
    return;
  }
  const std::optional<std::string> bytes = SDKAdapter::Instance()->LoadAsset(full->string());
  // A missing asset becomes empty bytes, which Show treats like bytes that are no image.
  Show(bytes.value_or(std::string()));
}

void UIStreamImage::Show(const std::string& bytes) {
  RawImage* image = Image();
  if (!image) return;
  auto texture = std::make_unique<Texture>(2, 2);
  texture->setName(gameObject()->name());
  if (bytes.empty() || !texture->LoadImage(std::vector<uint8_t>(bytes.begin(), bytes.end()))) {
    Hide();
    return;
  }
  // The image is pointed at the new texture before the old one is freed by the move below, so it
  // is not left with a destroyed texture in between.
  image->texture = texture.get();
  mTexture = std::move(texture);  // the one shown before goes
  image->SetNativeSize();
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
}

void UIStreamImage::Hide() {
  // The image is cleared only while it shows this component's own texture; one that other code has
  // put there since stays.
  if (RawImage* image = mImage.get(); image && mTexture && image->texture.get() == mTexture.get())
    image->texture = nullptr;
  mTexture.reset();
  gameObject()->SetActive(false);
}

// Lets go of the texture as Hide does, but leaves the object's active state alone.
void UIStreamImage::OnDestroy() {
  if (RawImage* image = mImage.get(); image && mTexture && image->texture.get() == mTexture.get())
    image->texture = nullptr;
  mTexture.reset();
}

}  // namespace skiff::shell
