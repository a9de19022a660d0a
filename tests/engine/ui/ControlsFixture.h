#pragma once
// A screen-sized overlay canvas to put controls on, and injected input.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

namespace skiff::test {

// A dropdown D at (300, 500), 200 x 40, with a caption label, whose
// inactive list template (200 x 200) hangs below it: a content rect with
// one item 200 x 40 at its top (a toggle and a label), so row i of the
// open list is centred at (300, 460 - 40 i).
template <class D>
D* BuildDropdown(Transform* canvas) {
  auto rect = [](const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                 Vector2 size) {
    SceneObject* o = SceneObject::Create(name, parent, true);
    RectTransform* r = o->rectTransform();
    r->setAnchorMin(anchorMin);
    r->setAnchorMax(anchorMax);
    r->setPivot(pivot);
    r->setSizeDelta(size);
    r->setAnchoredPosition({0, 0});
    return o;
  };
  SceneObject* go = rect("Dropdown", canvas, {0, 0}, {0, 0}, {0.5f, 0.5f}, {200, 40});
  go->rectTransform()->setAnchoredPosition({300, 500});
  go->AddComponent<Image>();
  D* d = go->AddComponent<D>();
  d->captionText = SceneObject::Create("Label", go->transform(), true)->AddComponent<Text>();
  d->captionText->raycastTarget = false;
  SceneObject* tpl = rect("Template", go->transform(), {0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {200, 200});
  tpl->AddComponent<Image>();
  SceneObject* content = rect("Content", tpl->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 40});
  SceneObject* item = rect("Item", content->transform(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {200, 40});
  item->AddComponent<Image>();
  auto* di = item->AddComponent<DropdownItem>();
  di->toggle = item->AddComponent<Toggle>();
  di->text = SceneObject::Create("ItemLabel", item->transform(), true)->AddComponent<Text>();
  di->text->raycastTarget = false;
  tpl->SetActive(false);
  d->listTemplate = tpl->rectTransform();
  return d;
}

// The open list's rows, top to bottom: "<name>[ *] = <label>", * for the
// chosen one.
inline std::vector<std::string> DropdownItems() {
  std::vector<std::string> out;
  SceneObject* list = SceneObject::Find("Dropdown List");
  if (!list) return out;
  for (DropdownItem* i : list->GetComponentsInChildren<DropdownItem>())
    out.push_back(i->gameObject()->name() + (i->toggle->isOn() ? " *" : "") + " = " + i->text->text);
  return out;
}

class ControlsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root = SceneObject::Create("Canvas", nullptr, true);
    root->AddComponent<Canvas>();
    root->AddComponent<GraphicRaycaster>();
  }
  // An image of `size` centred at `centre` (screen pixels), anchored at
  // the parent's bottom-left corner.
  Image* MakeImage(const std::string& name, Vector2 centre, Vector2 size = {100, 100}, Transform* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent ? parent : root->transform(), true);
    RectTransform* rt = o->rectTransform();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setSizeDelta(size);
    rt->setPosition({centre.x, centre.y, 0});
    return o->AddComponent<Image>();
  }
  template <class T>
  T* MakeControl(const std::string& name, Vector2 centre, Vector2 size = {100, 100}, Transform* parent = nullptr) {
    return MakeImage(name, centre, size, parent)->gameObject()->template AddComponent<T>();
  }
  static InputSystem& In() { return Engine::Instance()->System<InputSystem>(); }
  static void Type(const std::string& text) {
    InputEvent e;
    e.kind = InputEvent::Kind::Text;
    e.text = text;
    In().Inject(e);
  }
  void Tap(Vector2 p) {
    In().Tap(p);
    Step(2);
  }

  SceneObject* root = nullptr;
};

}  // namespace skiff::test
