#pragma once
// Shows on the raw image of its object a picture loaded from a web address
// (http or https) or from the packed assets. It owns the texture it made:
// a newer load replaces it (and drops a load still under way), destroying
// the component frees it. Bytes that are no image, a failed download or a
// missing file hide the object; a picture shown activates it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/task/Task.h"
#include "engine/ui/RawImage.h"

namespace skiff::shell {

class UIStreamImage : public Behaviour {
  SKIFF_OBJECT(UIStreamImage)
 public:
  std::string path;  // a web address (with "://") or a path inside the packed assets

  void LoadURL(const std::string& url);
  void LoadStream(const std::string& path);

  Texture* texture() const { return mTexture.get(); }

  void OnStart() override;
  void OnDestroy() override;

 private:
  Task Fetch(std::string url, uint64_t load);
  // Starts a load: the one under way, if any, is dropped.
  uint64_t Begin();
  void Show(const std::string& bytes);
  void Hide();
  RawImage* Image();

  ObjectRef<RawImage> mImage;
  std::unique_ptr<Texture> mTexture;
  uint64_t mLoad = 0;
  TaskHandle mTask;
  bool mWarned = false;
};

}  // namespace skiff::shell
