#pragma once
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/core/BaseView.h"

namespace skiff::shell {

// One text line and one progress bar.
class PreloadView : public BaseView {
  SKIFF_OBJECT(PreloadView)
 public:
  void OnStart() override;
  void CommitData() override;

 private:
  ObjectRef<Text> mText;
  ObjectRef<Image> mProgress;
};

}  // namespace skiff::shell
