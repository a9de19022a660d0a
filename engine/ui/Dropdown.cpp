/*
 * Keeps a list of options and a chosen index, mirrors the choice in a caption, and builds a
 * temporary list to pick from. Show puts a blocker and a copy of the template under the topmost
 * canvas, then fills one row per option. A row's toggle leads to Choose, which closes the list and
 * sets the value, while a tap on the blocker leads to Hide. mList doubles as the open flag, and
 * the callbacks hold an ObjectRef to the dropdown because they may run after it is gone.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace skiff {

SKIFF_DEFINE_TYPE(Dropdown, Selectable::StaticType()) {
  t.describe("A choice among options, picked from a list that a tap opens.");
  t.field("template", &Dropdown::listTemplate, "The inactive list the open list is copied from.");
  t.field("captionText", &Dropdown::captionText, "Shows the chosen option's text.");
  t.field("captionImage", &Dropdown::captionImage, "Shows the chosen option's picture.");
  t.property("value", &Dropdown::value, &Dropdown::setValue,
             "The chosen option, 0-based; a new one raises onValueChanged.");
  t.method("SetValueWithoutNotify", &Dropdown::SetValueWithoutNotify, "Chooses without raising the event.")
      .params("value");
  t.method("AddOptions", &Dropdown::AddOptions, "Adds options with these texts.").params("texts");
  t.method("AddOption", &Dropdown::AddOption, "Adds an option with a text and a picture (or nil).")
      .params("text", "image");
  t.method("ClearOptions", &Dropdown::ClearOptions, "Removes every option.");
  t.method("GetOptionText", &Dropdown::GetOptionText, "The text of an option (0-based), or \"\".").params("index");
  t.readOnly("optionCount", &Dropdown::optionCount, "The number of options.");
  t.method("RefreshShownValue", &Dropdown::RefreshShownValue, "Shows the chosen option in the caption.");
  t.method("IsExpanded", &Dropdown::IsExpanded, "Whether the list is open.");
  t.method("Show", &Dropdown::Show, "Opens the list.");
  t.method("Hide", &Dropdown::Hide, "Closes the list.");
  t.readOnly(
      "onValueChanged", [](const Dropdown& c) { return const_cast<DropdownEvent*>(&c.onValueChanged); },
      "Raised with the new option index.");
}

void Dropdown::Set(int v, bool notify) {
  // Without options the upper bound would be -1, below the lower one, which std::clamp does not
  // allow.
  v = mOptions.empty() ? 0 : std::clamp(v, 0, optionCount() - 1);
  if (v == mValue) return;
  mValue = v;
  // The caption is updated before the event, so listeners see it already showing the new choice.
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(v);
}

void Dropdown::SetOptions(std::vector<DropdownOption> options) {
  mOptions = std::move(options);
  // Shrinking from five options to two moves a value of 4 to 1 without raising onValueChanged.
  mValue = mOptions.empty() ? 0 : std::clamp(mValue, 0, optionCount() - 1);
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& s : texts) mOptions.push_back({s, nullptr});
  RefreshShownValue();
}

void Dropdown::AddOption(const std::string& text, Sprite* image) {
  mOptions.push_back({text, image});
  RefreshShownValue();
}

void Dropdown::ClearOptions() { SetOptions({}); }

std::string Dropdown::GetOptionText(int index) const {
  return index >= 0 && index < optionCount() ? mOptions[index].text : std::string();
}

void Dropdown::RefreshShownValue() {
  const DropdownOption* o = mOptions.empty() ? nullptr : &mOptions[mValue];
  if (Text* t = captionText.get()) t->text = o ? o->text : std::string();
  if (Image* i = captionImage.get()) {
    i->sprite = o ? o->image : nullptr;
    // An option without a picture turns the image off.
    i->setEnabled(i->sprite.get() != nullptr);
  }
}

void Dropdown::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) Show();
}

DropdownItem* Dropdown::CreateItem(DropdownItem& itemTemplate) {
  SceneObject* copy = Instantiate(*itemTemplate.gameObject(), itemTemplate.gameObject()->transform()->parent());
  return copy ? copy->GetComponent<DropdownItem>() : nullptr;
}

void Dropdown::DestroyBlocker(SceneObject& blocker) { Destroy(&blocker); }

void Dropdown::Show() {
  if (IsExpanded() || !IsInteractable()) return;
  RectTransform* tpl = listTemplate.get();
  if (!tpl) return Console::Error("The dropdown template is not assigned.");
  // The template's item is normally inactive, so inactive objects are searched too. It must sit
  // below the template's own object, because each row is a copy of the item alone.
  const std::vector<DropdownItem*> found = tpl->gameObject()->GetComponentsInChildren<DropdownItem>(true);
  if (found.empty() || found.front()->gameObject() == tpl->gameObject())
    return Console::Error("The dropdown template has no item.");
  // The topmost canvas: the list and its blocker go on top of everything.
  Canvas* root = nullptr;
  // There is no early exit, so the last canvas found, the topmost one, wins.
  for (Transform* t = transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  if (!root) return Console::Error("The dropdown is not on a canvas.");

  SceneObject* blocker = SceneObject::Create("Blocker", root->transform(), true);
  RectTransform* br = blocker->rectTransform();
  // Anchors at opposite corners with a zero sizeDelta stretch the blocker over the whole root
  // rect.
  br->setAnchorMin({0, 0});
  br->setAnchorMax({1, 1});
  br->setSizeDelta({0, 0});
  br->setAnchoredPosition({0, 0});
  Image* shade = blocker->AddComponent<Image>();
  // Zero alpha keeps the blocker invisible while it still has a graphic for taps to hit.
  shade->color = Color{0, 0, 0, 0};
  Button* close = blocker->AddComponent<Button>();
  close->targetGraphic = nullptr;
  const ObjectRef<Dropdown> self(this);
  close->onClick.AddListener([self] {
    if (Dropdown* d = self.get()) d->Hide();
  });
  mBlocker = blocker;

  SceneObject* list = Instantiate(*tpl->gameObject(), tpl->parent());
  // mBlocker is already set, so Hide removes the blocker that would otherwise be left covering the
  // canvas.
  if (!list) return Hide();
  list->setName("Dropdown List");
  list->transform()->SetParent(root->transform(), true);
  // Last sibling puts the list above the blocker, which was added to the same parent earlier.
  list->transform()->SetAsLastSibling();
  list->SetActive(true);
  // From here IsExpanded is true, so another Show returns at once.
  mList = list;

  DropdownItem* itemTemplate = list->GetComponentsInChildren<DropdownItem>(true).front();
  // The copied item serves only as a pattern for the rows and must not show as one itself.
  itemTemplate->gameObject()->SetActive(false);
  RectTransform* itemRect = itemTemplate->rectTransform();
  const float step = itemRect->rect().height;
  const Vector2 first = itemRect->anchoredPosition();
  // A decorator (CreateItem) may change the options, close the list or
  // destroy the dropdown: each step checks what it uses.
  const ObjectRef<DropdownItem> tplRef(itemTemplate);
  for (int i = 0; i < optionCount(); ++i) {
    DropdownItem* item = CreateItem(*itemTemplate);
    // CreateItem can be overridden, so everything used below is checked again after it. If the
    // options shrank, mOptions[i] would be out of range.
    if (!self || !mList || !tplRef || i >= optionCount()) return;
    // A null item leaves a gap, since later rows are still placed by their own index.
    if (!item) continue;
    item->gameObject()->setName("Item " + std::to_string(i) + ": " + mOptions[i].text);
    item->gameObject()->SetActive(true);
    // Rows go downward from the template's place: with a first y of -20 and a step of 40, row 2
    // sits at -100.
    item->rectTransform()->setAnchoredPosition({first.x, first.y - step * static_cast<float>(i)});
    if (Text* t = item->text.get()) t->text = mOptions[i].text;
    if (Image* im = item->image.get()) {
      im->sprite = mOptions[i].image;
      im->setEnabled(im->sprite.get() != nullptr);
    }
    if (Toggle* tg = item->toggle.get()) {
      // Set silently and before the listener is added, so filling in the row does not count as a
      // choice.
      tg->SetIsOnWithoutNotify(i == mValue);
      // The new toggle state is ignored, so tapping the row already chosen also closes the list;
      // the unchanged value then raises no event.
      tg->onValueChanged.AddListener([self, i](bool) {
        if (Dropdown* d = self.get()) d->Choose(i);
      });
    }
  }
  // The rows' parent (the list's content) grows to hold them all.
  if (Transform* content = itemRect->parent(); content && content != list->transform())
    if (auto* cr = dynamic_cast<RectTransform*>(content))
      cr->setSizeDelta({cr->sizeDelta().x, step * static_cast<float>(optionCount())});
}

void Dropdown::Choose(int index) {
  // A toggle that changes after the list has closed is ignored.
  if (!IsExpanded()) return;
  // Closing first means listeners of onValueChanged find the list already shut.
  Hide();
  setValue(index);
}

// Both references are reset, so a repeated call, such as OnDestroy after OnDisable, finds nothing
// left to destroy. It also clears up a half-built list.
void Dropdown::Hide() {
  if (SceneObject* b = mBlocker.get()) DestroyBlocker(*b);
  mBlocker.reset();
  if (SceneObject* l = mList.get()) Destroy(l);
  mList.reset();
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}

void Dropdown::OnDestroy() { Hide(); }

}  // namespace skiff
