// Templates from the resources folder: what an instantiated copy holds, and how bad files are
// reported.
#include "engine/assets/Template.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "support/TestHost.h"
#include "tests/engine/assets/ResourceFolder.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;

// Checks that a JSON template becomes a tree of game objects with its component fields and
// references filled in, and that faulty files give one precise error and no template. The tests
// share a fixture that registers a probe component and writes the turret JSON and a small image
// into a resource folder before each test. They load by path without the extension, instantiate
// the result, and compare the copy with the JSON values. The probe also records its fields during
// awake, which shows whether the creation hooks waited for the whole tree. Failure tests capture
// the log and match the text of its lines.
enum class Mood { Calm, Hungry, Angry };

/// A component with one field of every kind templates set, which notes at awake what it saw.
class Gadget : public engine::Component {
 public:
  // These defaults differ from the values the turret sets (1 against 7, 0.5 against 2.5, "none"
  // against "main"), so a field the loader skipped shows up as a failed comparison.
  int count = 1;
  float speed = 0.5f;
  bool armed = false;
  std::string label = "none";
  Vector3 offset;
  Color tint = Color::white();
  Mood mood = Mood::Calm;
  engine::Weak<GameObject> target;
  Gadget* partner = nullptr;
  std::shared_ptr<const engine::Sprite> icon;
  std::vector<std::shared_ptr<const engine::Sprite>> icons;

  // A snapshot rather than a live view: the fields are copied during awake, so values that arrive
  // later cannot hide a hook that ran too early.
  struct Seen {
    bool awoken = false;
    int count = 0;
    std::string label;
    bool hadTarget = false;
    int partnerCount = 0;  // the partner's own field, set on another object of the tree
  } seenAtAwake;

 protected:
  void awake() override {
    // With no partner the recorded count is 0, which stays distinct from 1, the default of a
    // partner whose fields are not yet set, and from 3, the barrel's value in the turret.
    seenAtAwake = {true, count, label, static_cast<bool>(target), partner ? partner->count : 0};
  }
};

// The strings are the keys a template uses in JSON. The C++ type of each member decides what JSON
// form is accepted, while the enum needs its own table from text to value.
void BindGadget(engine::FieldBinder<Gadget>& b) {
  b.field("count", &Gadget::count)
      .field("speed", &Gadget::speed)
      .field("armed", &Gadget::armed)
      .field("label", &Gadget::label)
      .field("offset", &Gadget::offset)
      .field("tint", &Gadget::tint)
      .enumField("mood", &Gadget::mood,
                 {{"Calm", Mood::Calm}, {"Hungry", Mood::Hungry}, {"Angry", Mood::Angry}})
      .field("target", &Gadget::target)
      .field("partner", &Gadget::partner)
      .field("icon", &Gadget::icon)
      .field("icons", &Gadget::icons);
}

// The root's references point down the tree to objects listed after its own components, so they
// can only be resolved once the children exist. "Barrel/Tip" is a path from the object that holds
// the component, and the same {"child": ...} form fills both an object reference and a component
// pointer.
constexpr const char* kTurret = R"({"template": {
  "name": "Turret", "layer": 5, "position": [1, 2, 3], "rotation": [0, 0, 90], "scale": [2, 2, 2],
  "components": [{"type": "Gadget", "count": 7, "speed": 2.5, "armed": true, "label": "main",
                  "offset": [0.5, -1, 4], "tint": "#ff000080", "mood": "Angry",
                  "target": {"child": "Barrel/Tip"}, "partner": {"child": "Barrel"},
                  "icon": "Atlas/Test/dot"}],
  "children": [
    {"name": "Barrel", "position": [0, 1, 0], "components": [{"type": "Gadget", "count": 3}],
     "children": [{"name": "Tip", "active": false}]},
    {"name": "Base"}
  ]}})";

void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class TemplateTest : public testing::Test {
 protected:
  // Runs once before the first test of the suite, since the registration is static and serves
  // every test. The name given here is the "type" value in the JSON.
  static void SetUpTestSuite() { engine::TypeRegistry::RegisterComponent<Gadget>("Gadget", BindGadget); }

  // googletest builds a new fixture object for each test, so the files are written again each time
  // and a test may add its own without affecting the others.
  void SetUp() override {
    folder.write("Prefabs/Turret.json", kTurret);
    folder.writePng("Atlas/Test/dot.png");
  }

  std::shared_ptr<const engine::Template> Load(const std::string& path) {
    return engine::Resources::LoadTemplate(path);
  }

  test::TestHost host;
  test::ResourceFolder folder;
};

TEST_F(TemplateTest, ACopyHasTheTreeItsFieldsAndItsReferences) {
  auto t = Load("Prefabs/Turret");
  ASSERT_NE(t, nullptr);
  GameObject* holder = host.scene().createGameObject("Holder");
  GameObject* root = engine::Instantiate(*t, &holder->transform());

  EXPECT_EQ(root->name, "Turret");
  EXPECT_EQ(root->layer, 5);
  EXPECT_EQ(root->transform().parent(), &holder->transform());
  ExpectNear(root->transform().localPosition(), {1, 2, 3});
  ExpectNear(root->transform().localScale(), {2, 2, 2});
  // A turn of 90 degrees about z carries the x axis onto the y axis, so this checks both the
  // angle's unit and its direction.
  ExpectNear(root->transform().localRotation() * Vector3::right(), Vector3::up());

  ASSERT_EQ(root->transform().childCount(), 2);
  GameObject& barrel = root->transform().getChild(0)->gameObject();
  EXPECT_EQ(barrel.name, "Barrel");
  EXPECT_EQ(root->transform().getChild(1)->gameObject().name, "Base");
  ExpectNear(barrel.transform().localPosition(), {0, 1, 0});
  ASSERT_EQ(barrel.transform().childCount(), 1);
  GameObject& tip = barrel.transform().getChild(0)->gameObject();
  EXPECT_TRUE(barrel.activeSelf());
  EXPECT_FALSE(tip.activeSelf());

  auto* g = root->getComponent<Gadget>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->count, 7);
  EXPECT_FLOAT_EQ(g->speed, 2.5f);
  EXPECT_TRUE(g->armed);
  EXPECT_EQ(g->label, "main");
  ExpectNear(g->offset, {0.5f, -1, 4});
  // The text is read as red, green, blue, alpha: ff is 255 and the last pair, 80, is 128.
  EXPECT_EQ(g->tint, Color::FromBytes(255, 0, 0, 128));
  EXPECT_EQ(g->mood, Mood::Angry);
  EXPECT_EQ(g->target.get(), &tip);
  // The JSON names only the child object; the pointer must be the component of the field's type
  // found on it.
  EXPECT_EQ(g->partner, barrel.getComponent<Gadget>());
  ASSERT_NE(g->icon, nullptr);
  EXPECT_EQ(g->icon->width, 2.0f);
  EXPECT_EQ(g->icon->height, 1.0f);

  // A component keeps its own defaults for what the template leaves out.
  auto* b = barrel.getComponent<Gadget>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->count, 3);
  EXPECT_FLOAT_EQ(b->speed, 0.5f);
  EXPECT_EQ(b->label, "none");
  EXPECT_EQ(b->partner, nullptr);
}

TEST_F(TemplateTest, CreationHooksRunOnceTheWholeTreeHasItsFields) {
  // The pointer returned by Load is a temporary that this test drops at the end of the statement,
  // so the copy is used without the test holding its template.
  GameObject* root = engine::Instantiate(*Load("Prefabs/Turret"));
  // The root's component is made before the barrel's; had its awake run at once, it would have
  // seen its own defaults and a partner without its count.
  const Gadget::Seen& seen = root->getComponent<Gadget>()->seenAtAwake;
  EXPECT_TRUE(seen.awoken);
  EXPECT_EQ(seen.count, 7);
  EXPECT_EQ(seen.label, "main");
  EXPECT_TRUE(seen.hadTarget);
  EXPECT_EQ(seen.partnerCount, 3);
}

TEST_F(TemplateTest, EveryCopyRefersToItsOwnObjects) {
  // Twice from one template, and once inside another template that copies it.
  folder.write("Prefabs/Pair.json", R"({"template": {"name": "Pair", "children": [
      {"instance": "Prefabs/Turret", "name": "Left"}, {"name": "Right"}]}})");
  auto turret = Load("Prefabs/Turret");
  auto pair = Load("Prefabs/Pair");
  ASSERT_NE(pair, nullptr);
  GameObject* first = engine::Instantiate(*turret);
  GameObject* second = engine::Instantiate(*turret);
  GameObject* nested = engine::Instantiate(*pair);

  // Paths are looked up from each copy's own root, so a reference shared with the template or with
  // the other copy would fail for at least one of them.
  for (GameObject* copy : {first, second}) {
    auto* g = copy->getComponent<Gadget>();
    EXPECT_EQ(g->target.get(), &copy->transform().find("Barrel/Tip")->gameObject());
    EXPECT_EQ(g->partner, copy->transform().find("Barrel")->gameObject().getComponent<Gadget>());
  }
  // Finding the child as "Left" also shows that the name beside "instance" replaces "Turret", the
  // name in the copied template.
  engine::Transform* left = nested->transform().find("Left");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(nested->transform().getChild(1)->gameObject().name, "Right");
  auto* g = left->gameObject().getComponent<Gadget>();
  ASSERT_NE(g, nullptr);
  // The path still starts at the nested turret's root. From the outer root the same object would
  // be "Left/Barrel/Tip".
  EXPECT_EQ(g->target.get(), &left->find("Barrel/Tip")->gameObject());
}

TEST_F(TemplateTest, AJsonFileWithoutATemplateRootIsAnotherAssetNotAnError) {
  folder.write("Prefabs/Table.json", R"({"rows": [1, 2]})");
  LogCapture log;
  EXPECT_EQ(Load("Prefabs/Table"), nullptr);
  EXPECT_NE(engine::Resources::LoadText("Prefabs/Table"), nullptr);
  // The file does load as text, so a null template here means "not a template", and nothing may be
  // logged for it.
  EXPECT_TRUE(log.lines().empty());
}

struct BadTemplate {
  const char* name;
  const char* body;   // the "template" value, or the whole file when `whole` is set
  const char* fault;  // what the error line must say
  bool whole = false;
};

// Each row breaks one thing in an otherwise valid template. 1e300 is a whole number but far
// outside the range of int, so it shares the message of 2.5. The last row puts the fault in a
// child, and the message must give that child's path.
const BadTemplate kBadTemplates[] = {
    {"InvalidJson", R"({"template": {"name": "X",})", "not valid JSON", true},
    {"UnknownType", R"({"name": "X", "components": [{"type": "Sprocket"}]})",
     "unknown component type 'Sprocket'"},
    {"IntAsText", R"({"name": "X", "components": [{"type": "Gadget", "count": "seven"}]})",
     "Gadget.count: expected a whole number"},
    {"IntFraction", R"({"name": "X", "components": [{"type": "Gadget", "count": 2.5}]})",
     "Gadget.count: expected a whole number"},
    {"IntHuge", R"({"name": "X", "components": [{"type": "Gadget", "count": 1e300}]})",
     "Gadget.count: expected a whole number"},
    {"ShortVector", R"({"name": "X", "components": [{"type": "Gadget", "offset": [1, 2]}]})",
     "Gadget.offset: expected a list of 3 numbers"},
    {"UnknownEnum", R"({"name": "X", "components": [{"type": "Gadget", "mood": "Sleepy"}]})",
     "Gadget.mood: unknown value 'Sleepy'"},
    {"MissingChild",
     R"({"name": "X", "children": [{"name": "A"}],
         "components": [{"type": "Gadget", "target": {"child": "A/Nowhere"}}]})",
     "Gadget.target: no child at 'A/Nowhere'"},
    {"UnknownField",
     R"({"name": "X", "children": [{"name": "A", "components": [{"type": "Gadget", "colour": 1}]}]})",
     "at A: Gadget has no field 'colour'"},
};

TEST_F(TemplateTest, ABadTemplateIsReportedOnceWithItsFileAndCountsAsMissing) {
  for (const BadTemplate& bad : kBadTemplates) {
    SCOPED_TRACE(bad.name);
    std::string path = std::string("Bad/") + bad.name;
    // A body such as {"name": "X"} becomes {"template": {"name": "X"}}. The invalid JSON row skips
    // this because its text is already a whole, broken file.
    std::string body = bad.whole ? bad.body : std::string(R"({"template": )") + bad.body + "}";
    std::string file = folder.write(path + ".json", body);
    // Created anew for each row, so the line count below covers only this row's two loads.
    LogCapture log;

    EXPECT_EQ(Load(path), nullptr);
    EXPECT_EQ(Load(path), nullptr);  // remembered as missing, not read and reported again

    std::vector<engine::LogLine> lines = log.lines();
    // Two loads must leave one line. A wrong count ends the test here, because the checks below
    // read lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_NE(lines[0].text.find(file), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find(bad.fault), std::string::npos) << lines[0].text;
  }
  // Nothing of the bad files lingers: a good template still loads and builds.
  auto good = Load("Prefabs/Turret");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(engine::Instantiate(*good)->getComponent<Gadget>()->count, 7);
}

TEST_F(TemplateTest, AnAssetOfAListThatDoesNotLoadCostsOnlyItsOwnPlace) {
  // "gone" and "lost" are never written, while "dot" comes from the fixture and appears twice, so
  // good and missing items alternate at places 0 to 3.
  folder.write("Prefabs/Panel.json", R"({"template": {"name": "Panel", "components": [{"type": "Gadget",
    "count": 4, "icons": ["Atlas/Test/dot", "Atlas/Test/gone", "Atlas/Test/dot", "Atlas/Test/lost"]}]}})");
  LogCapture log;
  auto t = Load("Prefabs/Panel");
  ASSERT_NE(t, nullptr);
  const Gadget* gadget = engine::Instantiate(*t)->getComponent<Gadget>();
  ASSERT_EQ(gadget->icons.size(), 4u) << "each item keeps its place";
  EXPECT_NE(gadget->icons[0], nullptr);
  EXPECT_EQ(gadget->icons[1], nullptr);
  EXPECT_NE(gadget->icons[2], nullptr);
  EXPECT_EQ(gadget->icons[3], nullptr);
  EXPECT_EQ(gadget->count, 4);
  // Item numbers count from zero, matching the null places 1 and 3 above, and each missing asset
  // gets one line of its own.
  for (const char* item : {"item 1: missing asset 'Atlas/Test/gone'", "item 3: missing asset 'Atlas/Test/lost'"}) {
    EXPECT_EQ(log.count(std::string(item) + "; the list goes on without it"), 1) << item;
  }
}

TEST_F(TemplateTest, TemplatesThatCopyEachOtherAreRejectedInsteadOfRecursing) {
  folder.write("Loop/A.json", R"({"template": {"name": "A", "children": [{"instance": "Loop/B"}]}})");
  std::string b =
      folder.write("Loop/B.json", R"({"template": {"name": "B", "children": [{"instance": "Loop/A"}]}})");
  LogCapture log;
  // The order matters for the message: loading A leads to B, whose reference back to A closes the
  // loop, so the first error names B's file.
  EXPECT_EQ(Load("Loop/A"), nullptr);
  EXPECT_EQ(Load("Loop/B"), nullptr);
  std::vector<engine::LogLine> lines = log.lines();
  // Only the first line is checked, so how many further lines the rejection of both templates logs
  // is left open.
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].text.find(b), std::string::npos) << lines[0].text;
  EXPECT_NE(lines[0].text.find("a template cannot contain itself"), std::string::npos) << lines[0].text;
}

}  // namespace
