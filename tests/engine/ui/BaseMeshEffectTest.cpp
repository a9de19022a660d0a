/*
 * Checks that mesh effects run between a graphic building its geometry and that geometry being
 * drawn. One small effect recolours vertices and another throws; each is added to a 10 x 10 image.
 * The test steps a frame, then reads the draw item that the null render backend holds under the
 * image object's name. Corner counts and colours show whether the effect ran, was skipped or
 * failed.
 */
#include "engine/ui/BaseMeshEffect.h"

#include <stdexcept>

#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

namespace skiff {

// Paints the top corners of every quad (stream offsets 0, 1, 5) red.
class RedTop : public BaseMeshEffect {
  SKIFF_OBJECT(RedTop)
 public:
  void ModifyMesh(VertexHelper& vh) override {
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    for (size_t i = 0; i < stream.size(); ++i)
      if (i % 6 == 0 || i % 6 == 1 || i % 6 == 5) stream[i].color = {255, 0, 0, 255};
    // The helper still holds the vertices just read, so they go first; otherwise the recoloured
    // triangles would be added on top of the old mesh.
    vh.Clear();
    vh.AddUIVertexTriangleStream(stream);
  }
};

class Breaks : public BaseMeshEffect {
  SKIFF_OBJECT(Breaks)
 public:
  void ModifyMesh(VertexHelper&) override { throw std::runtime_error("bad effect"); }
};

SKIFF_DEFINE_TYPE(RedTop, BaseMeshEffect::StaticType()) {}
SKIFF_DEFINE_TYPE(Breaks, BaseMeshEffect::StaticType()) {}

namespace {

class BaseMeshEffectTest : public test::EngineTest {
 protected:
  test::TestTypes mTypes{RedTop::StaticType(), Breaks::StaticType()};

  Image* MakeImage(Transform* parent) {
    SceneObject* o = SceneObject::Create("img", parent, true);
    o->rectTransform()->setSizeDelta({10, 10});
    return o->AddComponent<Image>();
  }
  // Steps a frame before looking, so the item reflects the changes made so far. Call it again
  // after each change instead of keeping the old pointer.
  const DrawItem* Drawn() {
    Step();
    return Engine::Instance()->System<RenderSystem>().nullBackend()->Find("img");
  }
};

TEST_F(BaseMeshEffectTest, EffectsRewriteTheMeshBeforeItIsDrawnAndGroupsFadeIt) {
  SceneObject* root = SceneObject::Create("Canvas", nullptr, true);
  root->AddComponent<Canvas>();
  SceneObject* group = SceneObject::Create("Group", root->transform(), true);
  group->AddComponent<CanvasGroup>()->setAlpha(0.5f);
  Image* img = MakeImage(group->transform());
  img->color = {0, 0, 1, 1};
  auto* effect = img->gameObject()->AddComponent<RedTop>();

  const DrawItem* d = Drawn();
  ASSERT_NE(d, nullptr);
  // Two triangles of the stream: each drawn as a quad with a repeated corner.
  ASSERT_EQ(d->quads.size(), 8u);
  int red = 0, blue = 0;
  for (const DrawVertex& v : d->quads) {
    EXPECT_FLOAT_EQ(v.color.a, 0.5f);  // the group's alpha on every corner
    red += v.color == Color(1, 0, 0, 0.5f);
    blue += v.color == Color(0, 0, 1, 0.5f);
  }
  // Each corner is exactly one of the two colours, so a blended or untinted corner would make the
  // sum fall short of 8.
  EXPECT_EQ(red + blue, 8);
  EXPECT_GT(red, 0);
  EXPECT_GT(blue, 0);

  // A disabled effect is skipped: the plain quad, corners from the bottom-left.
  effect->setEnabled(false);
  d = Drawn();
  ASSERT_EQ(d->quads.size(), 4u);
  EXPECT_LT(d->quads[0].position.y, d->quads[1].position.y);
  EXPECT_LT(d->quads[1].position.x, d->quads[2].position.x);
  EXPECT_EQ(d->quads[2].color, Color(0, 0, 1, 0.5f));
}

TEST_F(BaseMeshEffectTest, AnEffectThatThrowsIsLoggedAndTheGraphicStillDraws) {
  SceneObject* root = SceneObject::Create("Canvas", nullptr, true);
  root->AddComponent<Canvas>();
  Image* img = MakeImage(root->transform());
  img->gameObject()->AddComponent<Breaks>();
  const DrawItem* d = Drawn();
  ASSERT_NE(d, nullptr);
  // Four corners are the graphic's own quad; a mesh rebuilt from the triangle stream would have
  // eight, as in the test above.
  EXPECT_EQ(d->quads.size(), 4u);
  EXPECT_TRUE(mConsole->Contains("Exception in Breaks.ModifyMesh: bad effect")) << mConsole->Dump();
}

}  // namespace
}  // namespace skiff
