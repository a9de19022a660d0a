// The walker on a UI image: its strips, and the overshoot of one move
// carried into the next.
#include "shell/world/UICharacter.h"

#include <gtest/gtest.h>

#include "tests/shell/world/WorldFixture.h"

namespace skiff::shell {
namespace {

class UICharacterTest : public test::WorldTest {
 protected:
  UICharacter* Walker() {
    SceneObject* go = SceneObject::Create("Card", nullptr, true);
    go->AddComponent<Image>();
    auto* body = go->AddComponent<UISpriteAnimation>();
    mSheet = go->AddComponent<CharacterData>();
    mSheet->sprites = Sprites(16);
    auto* w = go->AddComponent<UICharacter>();
    w->anim = body;
    w->status = UICharacter::Status::Up;
    w->InitData(mSheet);
    return w;
  }
  CharacterData* mSheet = nullptr;
};

TEST_F(UICharacterTest, InitDataShowsTheCurrentFacingAndTurningShowsTheNewStrip) {
  UICharacter* w = Walker();
  EXPECT_EQ(w->status, UICharacter::Status::Up);
  EXPECT_EQ(w->anim->sprites().front(), mSheet->sprites[12]);
  w->SetDirection(1);
  EXPECT_EQ(w->anim->sprites().front(), mSheet->sprites[4]);
  w->SetDirection(7);
  EXPECT_EQ(w->Direction(), 1) << "a facing without strip changes nothing";
}

TEST_F(UICharacterTest, TheOvershootOfAMoveJoinsTheFirstStepOfTheNext) {
  UICharacter* w = Walker();
  int finished = 0;
  w->onFinish = [&] {
    if (++finished == 1) w->MoveTo({2, 0, 0}, 1);
  };
  w->MoveTo({1, 0, 0}, 1);
  EXPECT_EQ(w->status, UICharacter::Status::Right);
  Step(3, 0.25f);
  Step(1, 0.26f);  // 0.01 s past the end
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(w->transform()->localPosition(), Vector3(1, 0, 0));
  Step(1, 0.1f);
  EXPECT_NEAR(w->transform()->localPosition().x, 1.11f, 1e-4);
  // In place: at once; a speed that never arrives: refused.
  w->Stop();
  const Vector3 here = w->transform()->localPosition();
  w->MoveTo(here, 1);
  EXPECT_EQ(finished, 2);
  w->MoveTo({5, 0, 0}, 0);
  EXPECT_FALSE(w->IsMoving());
}

}  // namespace
}  // namespace skiff::shell
