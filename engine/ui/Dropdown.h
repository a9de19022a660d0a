#pragma once
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/ui/DropdownItem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"

namespace skiff {

struct DropdownOption {
  std::string text;
  ObjectRef<Sprite> image;
};

// A choice among options. The caption shows the chosen one. A tap opens
// the list: a copy of the inactive `template` (which holds one inactive
// DropdownItem) put on top of the root canvas, one item per option (made
// by CreateItem, in order; the chosen one's toggle on), above a
// full-screen transparent blocker. Tapping an item chooses it; tapping
// the blocker, or choosing, closes the list (blocker and list destroyed).
class Dropdown : public Selectable, public IPointerClickHandler {
  SKIFF_OBJECT(Dropdown)
 public:
  ObjectRef<RectTransform> listTemplate;  // "template" to scripts and templates
  ObjectRef<Text> captionText;
  ObjectRef<Image> captionImage;
  DropdownEvent onValueChanged;

  int value() const { return mValue; }
  // Kept within the options (0 when there are none); raises onValueChanged
  // when it changes.
  void setValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }

  const std::vector<DropdownOption>& options() const { return mOptions; }
  // Replaces the options; the value is kept within them, silently.
  void SetOptions(std::vector<DropdownOption> options);
  void AddOptions(const std::vector<std::string>& texts);
  void AddOption(const std::string& text, Sprite* image);
  void ClearOptions();
  int optionCount() const { return static_cast<int>(mOptions.size()); }
  std::string GetOptionText(int index) const;
  void RefreshShownValue();

  bool IsExpanded() const { return static_cast<bool>(mList); }
  void Show();
  void Hide();

  void OnPointerClick(PointerEventData& eventData) override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // Makes the view of one option from the list's item template (its
  // parent is the template's parent); the list fills it in afterwards.
  virtual DropdownItem* CreateItem(DropdownItem& itemTemplate);
  // Takes the list's blocker away; the list is closing.
  virtual void DestroyBlocker(SceneObject& blocker);

 private:
  void Set(int v, bool notify);
  void Choose(int index);

  std::vector<DropdownOption> mOptions;
  int mValue = 0;
  ObjectRef<SceneObject> mList;
  ObjectRef<SceneObject> mBlocker;
};

}  // namespace skiff
