/*
 * Rolls a vertical list of text rows from a "-" to a given result. OnStart connects to the layout
 * on Viewport/Content, whose callbacks find each item view's label and fill it from mList. Play
 * rewrites mList, has the layout show it, then tweens the content upwards until the result row has
 * taken the place of the first. If OnStart found no layout, Play only stores the rows, logs an
 * error and calls back at once.
 */
#include "shell/ui/UIScrollNumber.h"

#include <algorithm>

#include "engine/core/Console.h"
#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "shell/ui/UILayoutVertical.h"
#include "shell/util/Util.h"

namespace skiff::shell {

SKIFF_DEFINE_TYPE(UIScrollNumber, Behaviour::StaticType()) {
  t.describe("A slot-machine number roller: spins through random digits and stops on a result.");
  t.field("count", &UIScrollNumber::count, "The number of rows a spin goes through.");
  t.field("time", &UIScrollNumber::time, "The spin's duration in seconds.");
  t.field("ease", &UIScrollNumber::ease, "An Ease value: the spin's easing.");
  t.method("Play", &UIScrollNumber::Play, "Spins and stops on `result`, then calls `callback`.")
      .params("result", "callback");
  t.method("Clear", &UIScrollNumber::Clear, "Back to the single row \"-\".");
}

std::string UIScrollNumber::Who() const { return "UIScrollNumber on " + gameObject()->name(); }

void UIScrollNumber::OnStart() {
  mScroll = gameObject()->GetComponent<ScrollView>();
  Transform* content = Util::Find(gameObject()->transform(), "Viewport/Content");
  UILayout* layout = content ? content->gameObject()->GetComponent<UILayout>() : nullptr;
  if (!layout) {
    Console::Error(Who() + ": no UILayout on Viewport/Content");
    return;
  }
  mLayout = layout;
  const ObjectRef<UIScrollNumber> self(this);
  // Both callbacks are in place before the renderer and the data are set, so that views created
  // from then on get their label recorded. They hold a reference, not a raw pointer, because the
  // layout may outlive this roller.
  layout->onCreate = [self](SceneObject* item) {
    UIScrollNumber* s = self.get();
    if (!s || !item) return;
    Text* label = item->GetComponent<Text>();
    if (!label) {
      auto labels = item->GetComponentsInChildren<Text>(true);
      label = labels.empty() ? nullptr : labels.front();
    }
    // Looked up once per view and kept by instance id for onUpdate; a view without any Text is
    // stored as null and simply never gets text.
    s->mRenders[item->GetInstanceID()] = label;
  };
  layout->onUpdate = [self](SceneObject* item, int32_t index) {
    UIScrollNumber* s = self.get();
    if (!s || !item) return;
    auto it = s->mRenders.find(item->GetInstanceID());
    Text* label = it == s->mRenders.end() ? nullptr : it->second.get();
    // The layout's index is 1-based, so index 1 shows mList[0]; an index outside the list leaves
    // the label as it was.
    if (label && index >= 1 && index <= static_cast<int32_t>(s->mList.size())) label->text = s->mList[index - 1];
  };
  Transform* render = Util::Find(gameObject()->transform(), "Viewport/Content/Render");
  layout->setItemRenderer(render ? render->gameObject() : nullptr);
  mList = {"-"};
  layout->setDataCount(1);
  layout->InvalidateData();
}

void UIScrollNumber::OnDestroy() {
  mTween.Kill();
  // The layout outlives this roller only without its callbacks.
  if (UILayout* layout = mLayout.get()) {
    layout->onCreate = nullptr;
    layout->onUpdate = nullptr;
  }
}

void UIScrollNumber::Play(const std::string& result, std::function<void()> callback) {
  if (mTween.IsActive()) mTween.Kill(true);  // the running spin ends first, with its callback
  // The callback of the spin just ended may have destroyed this roller.
  if (IsDestroyed()) return;
  const int rows = std::max(1, count);
  mList.assign(1, "-");
  std::uniform_int_distribution<int> digit(0, 9);
  // Starts at 1 because the "-" is row 0: with count 20 the list is "-", 19 digits and the result,
  // 21 entries with the result at index 20.
  for (int i = 1; i < rows; ++i) mList.push_back(std::to_string(digit(mRandom)));
  mList.push_back(result);
  // Used both at the end of the tween and on the early way out, so the caller hears back in either
  // case.
  auto done = [self = ObjectRef<UIScrollNumber>(this), callback = std::move(callback)] {
    if (callback) GuardHook(self.get(), "Play callback", [&] { callback(); });
  };
  UILayout* layout = mLayout.get();
  auto* vertical = dynamic_cast<UILayoutVertical*>(layout);
  if (layout) {
    layout->setDataCount(static_cast<int32_t>(mList.size()));
    layout->InvalidateData();
  }
  RectTransform* content = layout ? layout->gameObject()->rectTransform() : nullptr;
  if (!vertical || !content) {
    // The spin distance is a vertical list's cell: without one, the rows
    // are set and the spin is over at once.
    Console::Error(Who() + ": the spin needs a UILayoutVertical on Viewport/Content");
    done();
    return;
  }
  const Vector2 p = content->anchoredPosition();
  // Each spin starts from the top row again, wherever the last one stopped; x is kept.
  content->setAnchoredPosition({p.x, 0});
  // The distance is one cell for each row before the result: cellHeight 100 and count 20 move the
  // content by 2000, which is where slot 20 lies below slot 0 when spacing is 0.
  mTween = Tweens::Move(content, {p.x, vertical->cellHeight * rows}, time).SetEase(ease).OnComplete(std::move(done));
}

void UIScrollNumber::Clear() {
  // Before start there is nothing to reset, as OnStart puts in the "-" row itself.
  if (!started()) return;
  if (ScrollView* s = mScroll.get()) s->vertical = false;
  mList.assign(1, "-");
  if (UILayout* layout = mLayout.get()) {
    layout->setDataCount(1);
    layout->InvalidateData();
  }
}

}  // namespace skiff::shell
