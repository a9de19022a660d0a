#include "engine/ui/VertexHelper.h"

#include <gtest/gtest.h>

namespace skiff {
namespace {

UIVertex At(float x, float y) { return {{x, y, 0}, {}, {x, y}}; }

TEST(VertexHelperTest, AQuadReadsAsSixStreamVerticesInCornerOrder) {
  VertexHelper vh;
  const UIVertex quad[4] = {At(0, 1), At(1, 1), At(1, 0), At(0, 0)};  // TL, TR, BR, BL
  vh.AddUIVertexQuad(quad);
  EXPECT_EQ(vh.currentVertCount(), 4);
  EXPECT_EQ(vh.currentIndexCount(), 6);
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  ASSERT_EQ(stream.size(), 6u);
  const Vector3 want[6] = {{0, 1}, {1, 1}, {1, 0}, {1, 0}, {0, 0}, {0, 1}};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(stream[i].position, want[i]) << i;

  // Cleared and refilled from the stream, as effects do: the same triangles.
  stream[0].color = {255, 0, 0, 255};
  vh.Clear();
  vh.AddUIVertexTriangleStream(stream);
  EXPECT_EQ(vh.currentVertCount(), 6);
  std::vector<UIVertex> again;
  vh.GetUIVertexStream(again);
  ASSERT_EQ(again.size(), 6u);
  EXPECT_EQ(again[0].color, Color32(255, 0, 0, 255));
  EXPECT_EQ(again[5].position, Vector3(0, 1));
}

TEST(VertexHelperTest, OutOfRangeIndicesAreRefused) {
  VertexHelper vh;
  vh.AddVert(At(0, 0));
  vh.AddVert(At(1, 0));
  vh.AddVert(At(0, 1));
  EXPECT_TRUE(vh.AddTriangle(0, 1, 2));
  EXPECT_FALSE(vh.AddTriangle(0, 1, 3));
  EXPECT_FALSE(vh.AddTriangle(-1, 1, 2));
  EXPECT_EQ(vh.currentIndexCount(), 3);
  UIVertex v = At(9, 9);
  vh.PopulateUIVertex(v, 7);  // nothing there: left as it was
  EXPECT_EQ(v.position, Vector3(9, 9));
  vh.SetUIVertex(v, 7);
  vh.SetUIVertex(v, 1);
  vh.PopulateUIVertex(v, 1);
  EXPECT_EQ(v.position, Vector3(9, 9));
  // A stream that is not whole triangles keeps its whole ones only.
  std::vector<UIVertex> ragged(5, At(2, 2));
  vh.Clear();
  vh.AddUIVertexTriangleStream(ragged);
  EXPECT_EQ(vh.currentIndexCount(), 3);
}

}  // namespace
}  // namespace skiff
