/*
 * Checks how JSON templates become scene objects: fields are set by name, path references are
 * resolved inside the tree, and copies point at their own children. Holder has fields of several
 * kinds and notes its count in OnCreate, which shows whether the fields were set before the hook
 * ran. One tree, kTemplate, is built directly in the first test and stored in Resources and copied
 * in the second. The remaining tests feed in bad input and read the error string, the console and
 * the number of scene objects left behind.
 */
#include <gtest/gtest.h>

#include "engine/core/RectTransform.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

// A behaviour with fields of the kinds templates carry.
class Holder : public Behaviour {
  SKIFF_OBJECT(Holder)
 public:
  int count = 0;
  float speed = 0;
  std::string label;
  Vector2 offset;
  ObjectRef<SceneObject> target;
  ObjectRef<Holder> other;
  std::vector<int> list;
  // -1 means that OnCreate has not run, and 0 would mean that it ran before count was set. It is
  // not registered below, so a template cannot fill it.
  int createdWithCount = -1;
  void OnCreate() override { createdWithCount = count; }
};

SKIFF_DEFINE_TYPE(Holder, Behaviour::StaticType()) {
  // Described like every registered type, since other tests of this
  // program check all of them.
  t.field("count", &Holder::count, "A count.");
  t.field("speed", &Holder::speed, "A speed.");
  t.field("label", &Holder::label, "A label.");
  t.field("offset", &Holder::offset, "An offset.");
  t.field("target", &Holder::target, "An object.");
  t.field("other", &Holder::other, "Another holder.");
  t.field("list", &Holder::list, "Numbers.");
}

class TemplateTest : public test::EngineTest {
 protected:
  // Templates name components by text, so Holder has to be registered before one is instantiated.
  // As a fixture member this is constructed before SetUp and lasts through the test.
  test::TestTypes mTypes{Holder::StaticType()};
};

// The panel's Holder refers to "Body" and "Body/Icon", which come later in the text, so references
// can be resolved only once the whole tree exists. "target" names an object by its path, "other"
// adds a component type to pick a component on that object.
const char* kTemplate = R"({
  "name": "Panel", "tag": "UIRoot", "layer": 5,
  "components": [
    {"component": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"component": "Holder", "count": 3, "speed": 1.5, "label": "hi", "offset": [1, 2],
     "target": {"path": "Body/Icon"}, "other": {"path": "Body", "component": "Holder"}, "list": [1, 2, 3]}
  ],
  "children": [
    {"name": "Body", "components": [{"component": "Holder", "count": 7}],
     "children": [{"name": "Icon", "active": false}]}
  ]
})";

TEST_F(TemplateTest, FieldsAreSetByNameAndReferencesResolveInsideTheTemplate) {
  SceneObject* panel = InstantiateTemplate(nlohmann::json::parse(kTemplate));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->tag(), "UIRoot");
  EXPECT_EQ(panel->layer(), 5);
  ASSERT_NE(panel->rectTransform(), nullptr);
  EXPECT_EQ(panel->rectTransform()->anchorMax(), Vector2(1, 1));
  auto* h = panel->GetComponent<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->count, 3);
  EXPECT_EQ(h->createdWithCount, 3);  // fields are set before OnCreate
  EXPECT_FLOAT_EQ(h->speed, 1.5f);
  EXPECT_EQ(h->label, "hi");
  EXPECT_EQ(h->offset, Vector2(1, 2));
  EXPECT_EQ(h->list, (std::vector<int>{1, 2, 3}));
  // Icon is inactive, yet both Find and the "target" reference must reach it.
  SceneObject* icon = panel->transform()->Find("Body/Icon")->gameObject();
  EXPECT_EQ(h->target.get(), icon);
  EXPECT_FALSE(icon->activeSelf());
  EXPECT_EQ(h->other.get(), panel->transform()->Find("Body")->gameObject()->GetComponent<Holder>());
}

TEST_F(TemplateTest, CopiesKeepLocalValuesAndRemapInternalReferences) {
  Resources::AddTemplate("Panel", kTemplate);
  SceneObject* tmpl = Resources::Load("Panel");
  ASSERT_NE(tmpl, nullptr);
  EXPECT_EQ(tmpl->GetComponent<Holder>()->createdWithCount, -1);  // templates get no hooks
  EXPECT_EQ(SceneObject::FindWithTag("UIRoot"), nullptr);         // nor are they found

  SceneObject* parent = SceneObject::Create("parent");
  parent->transform()->setLocalPosition({100, 0, 0});
  // Changed on the loaded template and not in the JSON, so the copies must take the template's
  // present state.
  tmpl->transform()->setLocalScale({2, 2, 1});
  // Two copies are made because a reference still pointing into the template, or into the other
  // copy, would show up when each is compared with its own Icon.
  SceneObject* a = Instantiate(*tmpl, parent->transform());
  SceneObject* b = Instantiate(*tmpl, parent->transform());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->transform()->localScale(), Vector3(2, 2, 1));
  EXPECT_EQ(a->transform()->parent(), parent->transform());
  auto* ha = a->GetComponent<Holder>();
  auto* hb = b->GetComponent<Holder>();
  EXPECT_EQ(ha->createdWithCount, 3);
  EXPECT_EQ(ha->target.get(), a->transform()->Find("Body/Icon")->gameObject());
  EXPECT_EQ(hb->target.get(), b->transform()->Find("Body/Icon")->gameObject());
  // The two copies and not the template, whose tag is the same.
  EXPECT_EQ(SceneObject::FindObjectsWithTag("UIRoot").size(), 2u);
}

TEST_F(TemplateTest, BadTemplatesFailCleanlyAndUnknownPartsAreSkipped) {
  std::string error;
  size_t before = mEngine->sceneObjects().size();
  // The root is valid and its child is not, so the whole tree has to fail and not just the bad
  // branch.
  EXPECT_EQ(InstantiateTemplate(nlohmann::json::parse(R"({"name": "x", "children": [5]})"), nullptr, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(mEngine->sceneObjects().size(), before);  // nothing half-built is left
  EXPECT_EQ(InstantiateTemplate(nlohmann::json::parse(R"({"components": {"component": "Holder"}})"), nullptr, &error),
            nullptr);

  // Unlike a malformed tree, an unknown component, an unknown field or an unusable value is
  // reported on the console and skipped. The object is still built, and count keeps its default of
  // 0.
  SceneObject* o = InstantiateTemplate(nlohmann::json::parse(
      R"({"name": "y", "components": [{"component": "Nope"}, {"component": "Holder", "count": "three", "bogus": 1}]})"));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->GetComponent<Holder>()->count, 0);
  EXPECT_TRUE(mConsole->Contains("template: unknown component type Nope on y"));
  EXPECT_TRUE(mConsole->Contains("template: Holder has no field bogus"));
  EXPECT_TRUE(mConsole->Contains("template: bad value for Holder.count on y"));
}

TEST_F(TemplateTest, NodeKeysOfTheWrongTypeFailWithTheReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  // 4294967296 is 2 to the power of 32: it is whole but does not fit a 32-bit int, and cutting it
  // down would give layer 0 without any error.
  const Case cases[] = {
      {R"({"name": 7})", "\"name\" must be a string"},
      {R"({"name": "a", "tag": []})", "\"tag\" of a must be a string"},
      {R"({"name": "a", "layer": 1.5})", "\"layer\" of a must be an int"},
      {R"({"name": "a", "layer": 4294967296})", "\"layer\" of a must be an int"},
      {R"({"name": "a", "active": "yes"})", "\"active\" of a must be true or false"},
      {R"({"name": "a", "components": [{"component": 1}]})", "a component of a has no \"component\" type name"},
      {R"({"name": "a", "components": [7]})", "a component of a has no \"component\" type name"},
      {R"({"name": "a", "children": [{"name": "b", "active": null}]})", "\"active\" of b must be true or false"},
      {R"({"name": "a", "children": {}})", "\"children\" of a must be an array"},
  };
  const size_t before = mEngine->sceneObjects().size();
  for (const Case& c : cases) {
    const auto j = nlohmann::json::parse(c.json);
    std::string error;
    EXPECT_EQ(InstantiateTemplate(j, nullptr, &error), nullptr) << c.json;
    // InstantiateTemplate puts "template: " before the reason, while CheckTemplate below returns
    // the bare reason for the same JSON.
    EXPECT_EQ(error, std::string("template: ") + c.reason) << c.json;
    std::string why;
    EXPECT_FALSE(CheckTemplate(j, &why));
    EXPECT_EQ(why, c.reason);
  }
  EXPECT_EQ(mEngine->sceneObjects().size(), before);

  // Nesting is bounded, so a hostile tree cannot exhaust the stack.
  auto nested = [](int depth) {
    // depth counts levels including the leaf: nested(1) is the leaf alone, and nested(3) wraps it
    // in two more nodes.
    nlohmann::json node = {{"name", "leaf"}};
    // json::array is spelled out because the library decides for itself whether a bare brace list
    // is an array or an object.
    for (int i = 1; i < depth; ++i) node = {{"name", "n"}, {"children", nlohmann::json::array({node})}};
    return node;
  };
  // The limit itself is still allowed; one level more is refused.
  EXPECT_TRUE(CheckTemplate(nested(MAX_TEMPLATE_DEPTH), nullptr));
  std::string error;
  EXPECT_EQ(InstantiateTemplate(nested(MAX_TEMPLATE_DEPTH + 1), nullptr, &error), nullptr);
  EXPECT_NE(error.find("nested more than"), std::string::npos) << error;
}

TEST_F(TemplateTest, NumbersOutOfAFieldsRangeAreBadValues) {
  // Each number goes into both count and the "index" of a reference. -2147483649 is one below the
  // smallest 32-bit int, and 18446744073709551615 is the largest unsigned 64-bit value, which
  // would turn into -1 if taken as signed.
  for (const char* count : {"1e30", "-1e30", "4294967296", "-2147483649", "18446744073709551615"}) {
    const std::string text = std::string(R"({"name": "z", "components": [{"component": "Holder", "count": )") + count +
                             R"(, "other": {"path": "", "component": "Holder", "index": )" + count + "}}]}";
    SceneObject* o = InstantiateTemplate(nlohmann::json::parse(text));
    ASSERT_NE(o, nullptr) << count;
    EXPECT_EQ(o->GetComponent<Holder>()->count, 0) << count;
    EXPECT_EQ(o->GetComponent<Holder>()->other.get(), nullptr) << count;
    DestroyImmediate(o);
  }
  // One message for each of the five numbers. The value check alone is not enough: 4294967296 cut
  // to 32 bits is 0, the same as the default.
  EXPECT_EQ(mConsole->Count("template: bad value for Holder.count on z"), 5);
  EXPECT_EQ(mConsole->Count("template: bad value for Holder.other on z"), 5);
  // Both ends of the int range are valid, and a number written with a decimal point is accepted as
  // long as it is whole.
  SceneObject* o = InstantiateTemplate(nlohmann::json::parse(
      R"({"name": "w", "components": [{"component": "Holder", "count": -2147483648.0, "list": [2147483647]}]})"));
  ASSERT_NE(o, nullptr);
  // Written as a subtraction because 2147483648 does not fit an int, so putting a minus before it
  // would give a wider type.
  EXPECT_EQ(o->GetComponent<Holder>()->count, -2147483647 - 1);
  EXPECT_EQ(o->GetComponent<Holder>()->list, std::vector<int>{2147483647});
}

}  // namespace
}  // namespace skiff
