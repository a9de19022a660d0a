/*
 * Checks the store of skeleton and texture atlas data that ArmatureFactory keeps by name behind
 * static calls. The data belongs to the current engine, so a test needs the fixture's engine
 * before it can add anything. Each test adds small hand-made data, asks for it by name, then
 * removes it or replaces the engine, and looks at the store and at the data objects themselves.
 */
#include "engine/anim/ArmatureFactory.h"

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

// The content must be non-null here, because a test recognises disposal by the content turning
// null.
std::shared_ptr<SkeletonData> Skeleton(const std::string& name) {
  auto s = std::make_shared<SkeletonData>();
  s->name = name;
  s->content = {{"armature", "x"}};
  return s;
}

std::shared_ptr<TextureAtlasData> Atlas(const std::string& name) {
  auto a = std::make_shared<TextureAtlasData>();
  a->name = name;
  return a;
}

class ArmatureFactoryTest : public test::EngineTest {};

TEST_F(ArmatureFactoryTest, DataIsKeptUnderItsNameUntilRemoved) {
  auto s = Skeleton("hero");
  ArmatureFactory::AddSkeletonData(s);
  // The second argument takes the place of the data's own name as the key, so "other" finds
  // nothing.
  ArmatureFactory::AddSkeletonData(Skeleton("other"), "alias");
  EXPECT_TRUE(ArmatureFactory::HasSkeletonData("hero"));
  EXPECT_TRUE(ArmatureFactory::HasSkeletonData("alias"));
  EXPECT_FALSE(ArmatureFactory::HasSkeletonData("other"));
  EXPECT_EQ(ArmatureFactory::GetSkeletonData("hero"), s);
  EXPECT_EQ(ArmatureFactory::GetSkeletonData("nope"), nullptr);

  ArmatureFactory::RemoveSkeletonData("hero", false);  // forgotten, not released
  EXPECT_FALSE(ArmatureFactory::HasSkeletonData("hero"));
  EXPECT_FALSE(s->disposed);
  EXPECT_FALSE(s->content.is_null());

  // Adding the same object again works because the first removal left it intact. Without the
  // second argument, removal also disposes of the data.
  ArmatureFactory::AddSkeletonData(s);
  ArmatureFactory::RemoveSkeletonData("hero");
  EXPECT_TRUE(s->disposed);
  EXPECT_TRUE(s->content.is_null());
  ArmatureFactory::RemoveSkeletonData("hero");  // gone already: nothing to do
}

TEST_F(ArmatureFactoryTest, OneNameMayHoldSeveralAtlases) {
  auto a = Atlas("ui"), b = Atlas("ui");
  ArmatureFactory::AddTextureAtlasData(a);
  ArmatureFactory::AddTextureAtlasData(b);
  ArmatureFactory::AddTextureAtlasData(a);  // same data twice counts once
  EXPECT_EQ(ArmatureFactory::GetTextureAtlasData("ui").size(), 2u);
  ArmatureFactory::RemoveTextureAtlasData("ui", true);
  EXPECT_FALSE(ArmatureFactory::HasTextureAtlasData("ui"));
  EXPECT_TRUE(a->disposed);
  EXPECT_TRUE(b->disposed);
}

// The data is the engine's: the next engine starts with none.
TEST_F(ArmatureFactoryTest, DataEndsWithItsEngine) {
  ArmatureFactory::AddSkeletonData(Skeleton("hero"));
  ArmatureFactory::AddTextureAtlasData(Atlas("hero"));
  // Replacing the engine empties both stores with no Remove call.
  MakeEngine(TempOptions());
  EXPECT_FALSE(ArmatureFactory::HasSkeletonData("hero"));
  EXPECT_FALSE(ArmatureFactory::HasTextureAtlasData("hero"));
  mEngine.reset();
  ArmatureFactory::AddSkeletonData(Skeleton("hero"));  // no engine: nothing is kept
  EXPECT_FALSE(ArmatureFactory::HasSkeletonData("hero"));
}

}  // namespace
}  // namespace skiff
