/*
 * Runs the script tables of registered types without a script engine: calls and property accesses
 * go over a stack of plain C++ values. A lookup walks a type and its bases, the first overload
 * whose fits() accepts the stack is called, and the test then reads what was pushed into results
 * or array. Three tests do this with small types declared here, whose bindings leave traces such
 * as Shape::last and gCounter. The scene test applies the same calls to engine objects, and the
 * last test walks the registry to check descriptions and overload signatures.
 */
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "engine/assets/Prefab.h"
#include "engine/core/Template.h"
#include "engine/core/TypeRegistry.h"
#include "engine/resources/EngineTypes.h"
#include "engine/ui/Image.h"
#include "shell/app/ShellTypes.h"
#include "tests/support/EngineFixture.h"

namespace skiff {
namespace {

// One argument as a binding hands it over: a plain value, or a class table.
struct Arg {
  // Stays nil when cls is set. TypeAt looks at cls first, so a class argument is not mistaken for
  // a nil one.
  ScriptValue value;
  const TypeInfo* cls = nullptr;
  // None of these constructors is explicit, so a test can write {1, 2} or {&square} and get a list
  // of arguments.
  Arg(ScriptValue v) : value(std::move(v)) {}
  // Numbers are held as doubles, so 2 and 2.5 differ by value and not by C++ type; IsInteger tells
  // them apart.
  Arg(int v) : value(static_cast<double>(v)) {}
  Arg(const char* v) : value(std::string(v)) {}
  Arg(Object* o) : value(ObjectRef<Object>(o)) {}
  static Arg Class(const TypeInfo* t) {
    Arg a{ScriptValue{}};
    a.cls = t;
    return a;
  }
};

// The argument stack of one call over plain values; results are collected.
class VectorStack : public ScriptStack {
 public:
  // Arguments and results live in separate vectors, so pushing a result does not shift the
  // argument indices. The empty default serves getters and calls without arguments.
  explicit VectorStack(std::vector<Arg> args = {}) : mArgs(std::move(args)) {}

  int Count() const override { return static_cast<int>(mArgs.size()); }
  // Indices start at 1. With two arguments TypeAt(2) reads mArgs[1], while TypeAt(0) and TypeAt(3)
  // give None instead of reading outside the vector.
  ScriptType TypeAt(int i) const override {
    if (i < 1 || i > Count()) return ScriptType::None;
    const Arg& a = mArgs[static_cast<size_t>(i - 1)];
    if (a.cls) return ScriptType::Class;
    // Must keep the order of ScriptValue's alternatives, because index() is the subscript: a
    // default ScriptValue has index 0 and reads as Nil. Changing the order on one side alone would
    // report wrong types.
    static constexpr ScriptType kinds[] = {
        ScriptType::Nil,        ScriptType::Boolean,    ScriptType::Number,  ScriptType::String, ScriptType::Object,
        ScriptType::Vector2,    ScriptType::Vector3,    ScriptType::Vector4, ScriptType::Color,  ScriptType::Rect,
        ScriptType::Quaternion, ScriptType::RectOffset, ScriptType::Position};
    return kinds[a.value.index()];
  }
  // Meaningful for a Number: any other kind reads as 0 through NumberAt and passes as whole, so
  // the type has to be checked first. The isfinite test is needed because floor leaves infinity
  // unchanged, which would make it look like an integer.
  bool IsInteger(int i) const override {
    const double d = NumberAt(i);
    return std::isfinite(d) && std::floor(d) == d;
  }
  // Nothing is converted: the string "3" reads as 0, just as nil does.
  double NumberAt(int i) const override {
    const double* d = std::get_if<double>(&at(i));
    return d ? *d : 0;
  }
  bool BooleanAt(int i) const override {
    const bool* b = std::get_if<bool>(&at(i));
    return b && *b;
  }
  // The view points into the string held by mArgs, so it must not outlive this stack.
  std::string_view StringAt(int i) const override {
    const std::string* s = std::get_if<std::string>(&at(i));
    return s ? std::string_view(*s) : std::string_view();
  }
  // Null stands both for an argument of another kind and for a reference that holds no object.
  Object* ObjectAt(int i) const override {
    const ObjectRef<Object>* o = std::get_if<ObjectRef<Object>>(&at(i));
    return o ? o->get() : nullptr;
  }
  // Gives the address of the value inside the variant, which the caller casts according to TypeAt.
  // The lambda must take v by reference; by value it would return the address of a copy that is
  // already gone.
  const void* ValueAt(int i) const override {
    return std::visit([](const auto& v) -> const void* { return &v; }, at(i));
  }
  const TypeInfo* ClassAt(int i) const override { return mArgs[static_cast<size_t>(i - 1)].cls; }
  // Arg has no way to hold a function or a table, so these three report nothing.
  std::shared_ptr<ScriptCallable> FunctionAt(int) const override { return nullptr; }
  int LengthAt(int) const override { return 0; }
  void ForEachElement(int, const std::function<void(ScriptStack&)>&) const override {}

  void PushNil() override { results.emplace_back(); }
  void PushBoolean(bool v) override { results.emplace_back(v); }
  void PushNumber(double v) override { results.emplace_back(v); }
  void PushString(std::string_view v) override { results.emplace_back(std::string(v)); }
  void PushObject(Object* v) override { results.emplace_back(ObjectRef<Object>(v)); }
  // p must point to a value of the type that kind names. It is copied into results, so the
  // caller's value may go away after the call.
  void PushValue(ScriptType kind, const void* p) override {
    switch (kind) {
      case ScriptType::Vector2:
        results.emplace_back(*static_cast<const Vector2*>(p));
        break;
      case ScriptType::Vector3:
        results.emplace_back(*static_cast<const Vector3*>(p));
        break;
      case ScriptType::Vector4:
        results.emplace_back(*static_cast<const Vector4*>(p));
        break;
      case ScriptType::Color:
        results.emplace_back(*static_cast<const Color*>(p));
        break;
      case ScriptType::Rect:
        results.emplace_back(*static_cast<const Rect*>(p));
        break;
      case ScriptType::Quaternion:
        results.emplace_back(*static_cast<const Quaternion*>(p));
        break;
      // Reads p as a RectOffset whatever the kind is, so a new value type needs its own case above
      // before it can be pushed.
      default:
        results.emplace_back(*static_cast<const RectOffset*>(p));
        break;
    }
  }
  void PushScriptValue(const ScriptValue& v) override { results.push_back(v); }
  // The nil keeps one entry in results for the pushed class, while the type itself goes to
  // pushedClass. A second class result replaces the first there.
  void PushClass(const TypeInfo* type) override {
    results.emplace_back();
    pushedClass = type;
  }
  // An array result: its elements land in `array`, a nil marks its place.
  void PushArray(size_t n, const std::function<void(size_t)>& pushEach) override {
    // pushEach uses the ordinary Push calls, so elements first land at the end of results. With
    // one earlier result and four elements, mark is 1, results grows to 5, is cut back to 1 after
    // the copy, and ends at 2 with the nil. A later array replaces this one.
    const size_t mark = results.size();
    for (size_t k = 0; k < n; ++k) pushEach(k);
    array.assign(results.begin() + static_cast<ptrdiff_t>(mark), results.end());
    results.resize(mark);
    results.emplace_back();
  }

  std::vector<ScriptValue> results;
  std::vector<ScriptValue> array;
  const TypeInfo* pushedClass = nullptr;

 private:
  // No range check here: callers must stay within 1 to Count(), which TypeAt tells them by
  // returning None outside it.
  const ScriptValue& at(int i) const { return mArgs[static_cast<size_t>(i - 1)].value; }
  std::vector<Arg> mArgs;
};

// Searches from the type towards its root, so the nearest table that has the name wins and
// overloads of the same name further up are not merged in. A static and an instance method may
// share a name, as isStatic is part of the match.
const ScriptMethod* FindMethod(const TypeInfo* t, std::string_view name, bool isStatic) {
  for (; t; t = t->base)
    for (const ScriptMethod& m : t->methods)
      if (m.name == name && m.isStatic == isStatic) return &m;
  return nullptr;
}

// Unlike FindMethod this takes no static flag, so the caller has to look at isStatic before it
// decides which object to hand to get or set.
const ScriptProperty* FindProperty(const TypeInfo* t, std::string_view name) {
  for (; t; t = t->base)
    for (const ScriptProperty& p : t->properties)
      if (p.name == name) return &p;
  return nullptr;
}

// Runs the first overload whose arguments fit, as a binding does; false
// when the member is missing or no overload fits.
bool Call(const TypeInfo* t, std::string_view name, Object* self, VectorStack& s) {
  // A null self means a static call. With an object, nothing checks that it belongs to t, so the
  // caller must pass one that t's members can work on.
  const ScriptMethod* m = FindMethod(t, name, self == nullptr);
  if (!m) return false;
  // The order of the overloads decides when several would fit, so a more general one must come
  // after a more special one.
  for (const ScriptOverload& o : m->overloads)
    if (o.fits(s)) {
      o.call(self, s);
      return true;
    }
  return false;
}

// Looks at the last result. Null covers three cases: nothing was pushed, the result is not an
// object, or the object is of another class.
template <class T>
T* ObjectResult(const VectorStack& s) {
  if (s.results.empty()) return nullptr;
  const auto* o = std::get_if<ObjectRef<Object>>(&s.results.back());
  return o ? dynamic_cast<T*>(o->get()) : nullptr;
}

// The values 1 and 5 differ from the positions 0 and 1, so a table that recorded positions would
// fail the enumValues check.
enum class Tint { Red = 1, Blue = 5 };

// Lives as long as the process, so a value written through the "counter" property is still there
// after the test.
int gCounter = 0;

// Test classes: Shape names its own type in a field; Square inherits its
// members; Stranger is an unrelated object.
class Shape : public Object {
  SKIFF_OBJECT(Shape)
 public:
  int sides = 0;
  Tint tint = Tint::Red;
  ObjectRef<Shape> next;
  float size() const { return mSize; }
  void setSize(float s) { mSize = s; }
  // Written by the Put bindings with a word for the overload that ran; the tests compare this
  // text.
  std::string last;

 private:
  // Private, so the table reaches it through size() and setSize() and not through a member
  // pointer.
  float mSize = 1;
};

class Square : public Shape {
  SKIFF_OBJECT(Square)
};

class Stranger : public Object {
  SKIFF_OBJECT(Stranger)
};

// The field entries can also be found by templates, while the readWrite and readOnly ones belong
// to scripts alone; the property test checks the difference with FindField.
SKIFF_DEFINE_TYPE(Shape, Object::StaticType()) {
  t.field("sides", &Shape::sides, "Number of sides.");
  t.field("tint", &Shape::tint, "A Tint value.");
  t.field("next", &Shape::next, "The following shape.");
  t.readWrite("size", &Shape::size, &Shape::setSize, "Script-only size.");
  // The unary plus turns the lambda into a plain function pointer. A template parameter of
  // function pointer type can then be deduced from it, which a lambda object would not allow.
  t.readOnly(
      "area", +[](const Shape& s) { return s.sides * 10; }, "Read-only.");
  // Repeating the name adds overloads to one method. The description is given once, with the first
  // of them, and belongs to the method.
  t.method(
      "Put", +[](Shape& s, int) { s.last = "int"; }, "Overloads.");
  t.method(
      "Put", +[](Shape& s, float) { s.last = "float"; });
  t.method(
      "Put", +[](Shape& s, const std::string&) { s.last = "string"; });
  // A nil argument arrives as a null pointer, so o has to be tested before its name is read.
  t.method(
      "Put", +[](Shape& s, Shape* o) { s.last = o ? "shape " + o->name() : "shape nil"; });
  t.method(
      "Put", +[](Shape& s, Vector3 v) { s.last = "vector3 " + std::to_string(static_cast<int>(v.y)); });
  t.method(
      "Put", +[](Shape& s, int, int) { s.last = "int,int"; });
  // With no float overload beside it, 2.5 finds nothing that fits and the call fails instead of
  // rounding.
  t.method(
      "SetSides", +[](Shape& s, int n) { s.sides = n; }, "Integers only.");
  // Read back as a property without a setter, so assigning to it is refused.
  t.constant("CORNERS", 4, "A constant.");
  t.staticField("counter", &gCounter, "A static variable.");
  t.staticProperty(
      "doubled", +[] { return gCounter * 2; }, nullptr, "A read-only static property.");
  t.staticMethod(
      "Count", +[] { return gCounter; }, "A static function.");
}
// Adds nothing of its own, so whatever a lookup finds on Square comes from a base.
SKIFF_DEFINE_TYPE(Square, Shape::StaticType()) {}
SKIFF_DEFINE_TYPE(Stranger, Object::StaticType()) {}

// The test classes, registered for one test.
test::TestTypes ShapeTypes() { return {Shape::StaticType(), Square::StaticType(), Stranger::StaticType()}; }

TEST(ScriptMembersTest, OverloadsAreToldApartByCountAndTypes) {
  const test::TestTypes types = ShapeTypes();
  Shape shape;
  Square square;
  square.setName("sq");
  Stranger stranger;
  struct Case {
    std::vector<Arg> args;
    const char* chosen;  // null: no overload fits
  };
  // In the row with 1.5 and 2, the count rules out the overloads with one argument, and 1.5 is not
  // whole, so "int,int" does not fit either.
  const Case cases[] = {
      {{2}, "int"},
      {{ScriptValue(2.5)}, "float"},
      {{"x"}, "string"},
      {{&square}, "shape sq"},  // a subclass fits its base
      {{ScriptValue()}, "shape nil"},
      {{ScriptValue(Vector3{0, 7, 0})}, "vector3 7"},
      {{1, 2}, "int,int"},
      {{ScriptValue(1.5), 2}, nullptr},
      {{&stranger}, nullptr},  // another class does not
      {{ScriptValue(true)}, nullptr},
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    // Otherwise a row in which nothing fits would still see the text of the row before it.
    shape.last.clear();
    VectorStack s(c.args);
    // Square's table reaches Shape's members through its base.
    EXPECT_EQ(Call(Square::StaticType(), "Put", &shape, s), c.chosen != nullptr);
    EXPECT_EQ(shape.last, c.chosen ? c.chosen : "");
  }
  VectorStack fraction({ScriptValue(2.5)});
  EXPECT_FALSE(Call(Shape::StaticType(), "SetSides", &shape, fraction));
  VectorStack whole({ScriptValue(3.0)});
  EXPECT_TRUE(Call(Shape::StaticType(), "SetSides", &shape, whole));
  EXPECT_EQ(shape.sides, 3);
}

TEST(ScriptMembersTest, PropertiesStaticsConstantsAndEnums) {
  const test::TestTypes types = ShapeTypes();
  Square sq;
  const TypeInfo* type = Square::StaticType();
  // False has three causes: no such property, no setter, or a value the setter refuses. The 1 is
  // the stack index of the new value.
  auto set = [&](std::string_view name, Arg v) {
    VectorStack s({std::move(v)});
    const ScriptProperty* p = FindProperty(type, name);
    return p && p->set && p->set(p->isStatic ? nullptr : &sq, s, 1);
  };
  // Nil when the property is missing or has no getter. at(0) throws if a getter pushed nothing, so
  // such a getter cannot pass unnoticed.
  auto get = [&](std::string_view name) {
    VectorStack s;
    const ScriptProperty* p = FindProperty(type, name);
    if (!p || !p->get) return ScriptValue();
    p->get(p->isStatic ? nullptr : &sq, s);
    return s.results.at(0);
  };

  EXPECT_TRUE(set("sides", 4));
  EXPECT_FALSE(set("sides", Arg(ScriptValue(4.5))));
  EXPECT_FALSE(set("sides", "four"));
  // Still 4 after 4.5 and "four", so a refused value leaves the field as it was.
  EXPECT_EQ(sq.sides, 4);
  // 4 sides times 10. The comparison also covers the kind of value, so the result has to be a
  // number and not, say, a string.
  EXPECT_EQ(get("area"), ScriptValue(40.0));
  EXPECT_FALSE(set("area", 1));  // read-only
  EXPECT_TRUE(set("size", Arg(ScriptValue(2.5))));
  EXPECT_EQ(sq.size(), 2.5f);
  EXPECT_TRUE(set("name", "renamed"));  // Object's, through two bases
  EXPECT_EQ(sq.name(), "renamed");
  EXPECT_TRUE(set("tint", static_cast<int>(Tint::Blue)));
  EXPECT_EQ(sq.tint, Tint::Blue);

  EXPECT_TRUE(set("counter", 21));
  EXPECT_EQ(gCounter, 21);
  // Twice the 21 just stored: "counter", "doubled" and Count() all work on gCounter, so these
  // checks depend on the assignment above.
  EXPECT_EQ(get("doubled"), ScriptValue(42.0));
  EXPECT_FALSE(set("doubled", 1));
  EXPECT_EQ(get("CORNERS"), ScriptValue(4.0));
  EXPECT_FALSE(set("CORNERS", 5));
  VectorStack count;
  ASSERT_TRUE(Call(type, "Count", nullptr, count));
  EXPECT_EQ(count.results.at(0), ScriptValue(21.0));

  // Script-only members stay out of templates.
  EXPECT_NE(type->FindField("sides"), nullptr);
  EXPECT_EQ(type->FindField("size"), nullptr);
  EXPECT_EQ(type->FindField("area"), nullptr);

  const TypeInfo* tint = DeclareEnum<Tint>("Tint", {{"Red", Tint::Red}, {"Blue", Tint::Blue}});
  const test::TestTypes tintType{tint};
  EXPECT_EQ(TypeRegistry::Instance().Find("Tint"), tint);
  EXPECT_TRUE(tint->isEnum);
  // Compared as vectors, so the order of declaration counts as well as the values.
  const std::vector<std::pair<std::string, long long>> values = {{"Red", 1}, {"Blue", 5}};
  EXPECT_EQ(tint->enumValues, values);
}

TEST(ScriptMembersTest, TypesNameThemselvesAndChainToObject) {
  const test::TestTypes types = ShapeTypes();
  const TypeInfo* shape = Shape::StaticType();
  // Shape's own table names Shape here, which is why typeName is a function to call and not a
  // finished string.
  EXPECT_EQ(FindProperty(shape, "next")->typeName(), "Shape");
  std::set<std::string> signatures;
  // Parameters have no names in a function pointer's type, so the text numbers them a1, a2.
  for (const ScriptOverload& o : FindMethod(shape, "Put", false)->overloads) signatures.insert(o.signature().Text());
  EXPECT_TRUE(signatures.count("(a1: Shape)")) << *signatures.begin();
  EXPECT_TRUE(signatures.count("(a1: integer, a2: integer)"));
  EXPECT_EQ(Square::StaticType()->base, shape);
  EXPECT_EQ(shape->base, Object::StaticType());

  Square sq;
  VectorStack s;
  // Neither Square nor Shape registers this method, so the lookup has to climb to Object's table.
  ASSERT_TRUE(Call(Square::StaticType(), "GetInstanceID", &sq, s));
  EXPECT_EQ(s.results.at(0), ScriptValue(static_cast<double>(sq.GetInstanceID())));
}

class ScriptMembersSceneTest : public test::EngineTest {};

TEST_F(ScriptMembersSceneTest, SceneMembersFindCreateAndCopyComponents) {
  SceneObject* root = SceneObject::Create("Root", nullptr, true);
  SceneObject* child = SceneObject::Create("Child", nullptr, true);
  const TypeInfo* go = SceneObject::StaticType();

  VectorStack add({Arg::Class(Image::StaticType())});
  ASSERT_TRUE(Call(go, "AddComponent", child, add));
  auto* image = ObjectResult<Image>(add);
  ASSERT_NE(image, nullptr);
  // A base class and a name given as a string must both lead to the same Image component.
  for (Arg type : {Arg::Class(Graphic::StaticType()), Arg("Image")}) {
    VectorStack get({type});
    ASSERT_TRUE(Call(go, "GetComponent", child, get));
    EXPECT_EQ(ObjectResult<Image>(get), image);
  }

  // SetParent(p) keeps the world position, SetParent(p, false) the local one.
  root->transform()->setLocalPosition({10, 0, 0});
  child->transform()->setLocalPosition({1, 0, 0});
  // The root is at x 10 and the child at 1. Keeping the world position leaves the child at 1,
  // which makes its local x -9.
  VectorStack keepWorld({root->transform()});
  ASSERT_TRUE(Call(Transform::StaticType(), "SetParent", child->transform(), keepWorld));
  EXPECT_EQ(child->transform()->position().x, 1);
  // Nil detaches the child. This again keeps the world position, so the local x is back to 1 and
  // the next call can show 10 + 1 = 11.
  VectorStack up({ScriptValue()});
  ASSERT_TRUE(Call(Transform::StaticType(), "SetParent", child->transform(), up));
  VectorStack keepLocal({root->transform(), ScriptValue(false)});
  ASSERT_TRUE(Call(Transform::StaticType(), "SetParent", child->transform(), keepLocal));
  EXPECT_EQ(child->transform()->position().x, 11);

  // Works from the root because the child was put under it above; the Image itself is on the
  // child.
  VectorStack inChildren({Arg::Class(Image::StaticType())});
  ASSERT_TRUE(Call(go, "GetComponentInChildren", root, inChildren));
  EXPECT_EQ(ObjectResult<Image>(inChildren), image);

  // A component's copy is the copied object's matching component.
  VectorStack copy({image});
  ASSERT_TRUE(Call(Object::StaticType(), "Instantiate", nullptr, copy));
  auto* copied = ObjectResult<Image>(copy);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, image);
  EXPECT_EQ(copied->gameObject()->name(), "Child");
  // Declared before the stack that refers to it, so it is destroyed after that stack.
  Prefab prefab(nlohmann::json{{"name", "FromPrefab"}});
  VectorStack fromPrefab({&prefab});
  ASSERT_TRUE(Call(Object::StaticType(), "Instantiate", nullptr, fromPrefab));
  ASSERT_NE(ObjectResult<SceneObject>(fromPrefab), nullptr);
  EXPECT_EQ(ObjectResult<SceneObject>(fromPrefab)->name(), "FromPrefab");
  EXPECT_EQ(ObjectResult<SceneObject>(fromPrefab)->space(), ObjectSpace::Scene);

  // The corners arrive through PushArray, so they are in array, while results holds just the nil
  // that marks their place.
  VectorStack corners;
  ASSERT_TRUE(Call(RectTransform::StaticType(), "GetWorldCorners", root->transform(), corners));
  EXPECT_EQ(corners.array.size(), 4u);
}

// Every declared member is described (the editor annotations come from the
// descriptions) and no two overloads of a method take the same arguments.
TEST(ScriptMembersTest, EveryRegisteredTypeDescribesItsMembers) {
  RegisterEngineTypes();
  shell::RegisterShellTypes();
  // Without these checks, an empty registry would let the loops below pass without testing
  // anything.
  for (const char* name : {"Object", "Transform", "Time", "ImageType", "AssetManager", "Util", "AppConst"})
    ASSERT_NE(TypeRegistry::Instance().Find(name), nullptr) << name;
  const std::vector<const TypeInfo*> all = TypeRegistry::Instance().All();
  for (const TypeInfo* t : all) {
    SCOPED_TRACE(t->name);
    // Static classes and enums need not descend from Object.
    if (!t->isStaticClass && !t->isEnum && t != Object::StaticType()) {
      EXPECT_TRUE(t->IsA(Object::StaticType()));
    }
    for (const ScriptProperty& p : t->properties) {
      EXPECT_FALSE(p.description.empty()) << p.name;
      // Stops the test here, since the next line calls typeName and would crash on a null one.
      ASSERT_NE(p.typeName, nullptr) << p.name;
      EXPECT_FALSE(p.typeName().empty()) << p.name;
    }
    for (const ScriptMethod& m : t->methods) {
      EXPECT_FALSE(m.description.empty()) << m.name;
      // Starts empty for each method, so different methods may take the same arguments. Within one
      // method, insert() reports a repeated argument list with second == false.
      std::set<std::string> signatures;
      for (const ScriptOverload& o : m.overloads) {
        const std::string args = o.signature().Arguments();
        EXPECT_TRUE(signatures.insert(args).second) << m.name << args;
      }
    }
  }
}

}  // namespace
}  // namespace skiff
