/*
 * Writes small asset files into a temporary resources folder, loads them through the static
 * Resources functions, and checks both the objects that come back and the lines that reach the
 * log. The fixture points the engine at that folder for the length of one test, so a file the test
 * did not write is really missing. Folder settings and the cache are shared by the whole process,
 * which is why tests clear the override when done and empty the cache before reusing a path with
 * new content. A log capture has to be opened before the load or draw whose message it is to
 * count.
 */
#include "engine/assets/Resources.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/OffscreenView.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/TestHost.h"
#include "tests/engine/assets/ResourceFolder.h"

namespace {

using engine::LogLevel;
using engine::Resources;

// The defaults are values no test file repeats, so a field still holding 1, 2 or "none" was not
// filled from the asset.
struct Tuning {
  int level = 1;
  float speed = 2;
  std::string title = "none";
  std::vector<int> steps;
};

class ResourcesTest : public ::testing::Test {
 protected:
  // The registered name is what an asset gives under "config", and the field names are its JSON
  // keys. Both members below are already built when this body runs.
  ResourcesTest() {
    engine::TypeRegistry::RegisterConfig<Tuning>("Tuning", [](engine::FieldBinder<Tuning>& b) {
      b.field("level", &Tuning::level).field("speed", &Tuning::speed).field("title", &Tuning::title).field(
          "steps", &Tuning::steps);
    });
  }
  test::TestHost host;
  // Declared after the host, so it is destroyed first and resets the packaged folder while the
  // host still exists.
  test::ResourceFolder folder;
};

TEST_F(ResourcesTest, TheExtensionTellsTheTypeAndAnotherTypeIsMissing) {
  folder.writePng("Atlas/ui/icon.png");
  folder.write("Tables/units.txt", "units\nId\tName\n1\tK\n");
  // Paths carry no extension: the function called decides which kind of file is looked for, so the
  // same path can succeed as a sprite and be null as a template or material.
  EXPECT_NE(Resources::LoadSprite("Atlas/ui/icon"), nullptr);
  EXPECT_EQ(Resources::LoadTemplate("Atlas/ui/icon"), nullptr);  // a picture is not a template
  EXPECT_EQ(Resources::LoadMaterial("Atlas/ui/icon"), nullptr);
  EXPECT_EQ(Resources::LoadSprite("Tables/units"), nullptr);
  auto text = Resources::LoadText("Tables/units");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->name, "units");
  EXPECT_EQ(text->text, "units\nId\tName\n1\tK\n");
  auto sprite = Resources::LoadSprite("Atlas/ui/icon");
  EXPECT_EQ(sprite->texture->width, 2);
  EXPECT_EQ(sprite->texture->pixels[0], 255);  // the first pixel is opaque red
  EXPECT_EQ(sprite->texture->pixels[3], 255);
}

TEST_F(ResourcesTest, ADamagedPictureIsMissingAndReportedOnceWithItsFile) {
  const std::string file = folder.write("Textures/broken.png", "GIF89a, not a PNG");
  engine::LogCapture log;
  EXPECT_EQ(Resources::LoadTexture("Textures/broken"), nullptr);
  // The second load goes through another function but meets the same bad file; the count of 1
  // below shows that it adds no second report.
  EXPECT_EQ(Resources::LoadSprite("Textures/broken"), nullptr);
  EXPECT_TRUE(log.has(LogLevel::Error, "Resources: cannot read the image " + file + ": not a PNG file"));
  EXPECT_EQ(log.count("broken.png"), 1);
}

// A sliced sprite: its .slice file gives the borders and the shadow's reach in UI units, and
// each density is a picture of its own whose borders are that many times as wide.
TEST_F(ResourcesTest, ASliceFileMakesANineSliceSpriteWithItsSharperPictures) {
  // The four numbers run left, bottom, right, top. Density 3 is listed but no @3x picture is
  // written, to bring out the warning at the end.
  folder.write("Atlas/ui/box.slice",
               R"({"slice": {"border": [6, 5, 7, 4], "outset": [2, 3, 2, 1], "densities": [1, 2, 3]}})");
  const std::vector<uint8_t> grey(static_cast<size_t>(20 * 15 * 4), 128);
  ASSERT_TRUE(engine::SavePng(folder.str() + "/Atlas/ui/box.png", grey, 20, 15));
  // Filled with 200 where the base picture has 128, so one byte tells which of the two was read.
  const std::vector<uint8_t> sharp(static_cast<size_t>(40 * 30 * 4), 200);
  ASSERT_TRUE(engine::SavePng(folder.str() + "/Atlas/ui/box@2x.png", sharp, 40, 30));
  engine::LogCapture log;
  auto sprite = Resources::LoadSprite("Atlas/ui/box");
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->sliced());
  EXPECT_EQ(sprite->pixelsPerUnit, 1);
  EXPECT_EQ(sprite->border, (std::array<float, 4>{6, 5, 7, 4}));
  EXPECT_EQ(sprite->outset, (std::array<float, 4>{2, 3, 2, 1}));
  // @3x is missing: the sprite draws from the two it has and says which one it lacks.
  ASSERT_EQ(sprite->sharper.size(), 1u);
  const engine::Sprite& twice = *sprite->sharper[0];
  EXPECT_EQ(twice.pixelsPerUnit, 2);
  // Each border is doubled for density 2: 6, 5, 7, 4 become 12, 10, 14, 8. The outset scales the
  // same way.
  EXPECT_EQ(twice.border, (std::array<float, 4>{12, 10, 14, 8}));
  EXPECT_EQ(twice.outset, (std::array<float, 4>{4, 6, 4, 2}));
  EXPECT_EQ(twice.width, 40);
  EXPECT_EQ(twice.height, 30);
  EXPECT_EQ(twice.texture, nullptr) << "the sharper picture is read when first drawn, not with the sprite";
  EXPECT_EQ(&sprite->forDensity(0.5f), sprite.get());
  EXPECT_EQ(twice.texture, nullptr) << "a screen that does not need it never reads it";
  // The choice is the lowest density that is at least the one asked for: 1.5 passes over 1 and
  // takes 2, while 0.5 above is already met by the base picture. This call is also what reads the
  // texture.
  EXPECT_EQ(&sprite->forDensity(1.5f), &twice);
  ASSERT_NE(twice.texture, nullptr);
  EXPECT_EQ(twice.texture->pixels[0], 200);
  EXPECT_EQ(&sprite->forDensity(3), &twice) << "the sharpest there is when none is sharp enough";
  EXPECT_TRUE(log.has(LogLevel::Warning,
                      "Resources: the sprite Atlas/ui/box has no picture Atlas/ui/box@3x; it draws from the ones it has"));
}

// A sharper picture whose header is bad is left out when the sprite loads; one whose pixels turn
// out bad, or whose size changed since, when it is first drawn: either way the sprite draws from
// the pictures it has, and the file is named once.
TEST_F(ResourcesTest, ASharperPictureThatDoesNotReadIsPassedOverAndReportedOnce) {
  struct Case {
    const char* what;
    std::string body;  // of box@2x.png, as listed; empty: a good 40x30 picture
    bool changeAfterListing;
    std::string line;  // the error, after the file's name
  };
  const std::vector<uint8_t> sharp(static_cast<size_t>(40 * 30 * 4), 200);
  std::string goodHead;
  {
    ASSERT_TRUE(engine::SavePng(folder.str() + "/probe.png", sharp, 40, 30));
    std::ifstream in(folder.str() + "/probe.png", std::ios::binary);
    // Holds the whole good file; the case below cuts it. A PNG's signature and header chunk take
    // 33 bytes, so the first 40 still tell the size, and the damage shows only when the pixels are
    // read.
    goodHead.assign(std::istreambuf_iterator<char>(in), {});
  }
  const Case cases[] = {
      {"not a PNG", "GIF89a, not a PNG", false, ": not a PNG file"},
      {"cut after its header", goodHead.substr(0, 40), false, ": the file ends early"},
      {"resized after listing", "", true, " changed size since it was listed (40x30, now 20x20); it is not drawn"},
  };
  for (const Case& c : cases) {
    // Every case uses the same sprite path, so the cache is emptied to make the load read this
    // case's files.
    Resources::ClearCache();
    folder.write("Atlas/ui/box.slice", R"({"slice": {"densities": [1, 2]}})");
    ASSERT_TRUE(engine::SavePng(folder.str() + "/Atlas/ui/box.png", std::vector<uint8_t>(20 * 15 * 4, 128), 20, 15));
    const std::string file = c.body.empty() ? folder.str() + "/Atlas/ui/box@2x.png" : folder.write("Atlas/ui/box@2x.png", c.body);
    if (c.body.empty()) {
      ASSERT_TRUE(engine::SavePng(file, sharp, 40, 30));
    }
    // One capture spans the load and both draws, because a bad header is reported at the load and
    // the other two faults at the first draw.
    engine::LogCapture log;
    auto sprite = Resources::LoadSprite("Atlas/ui/box");
    ASSERT_NE(sprite, nullptr) << c.what;
    if (c.changeAfterListing) {
      // The rewrite must fall between the load, which noted 40x30, and the first forDensity, which
      // reads the pixels and finds 20x20.
      ASSERT_TRUE(engine::SavePng(file, std::vector<uint8_t>(20 * 20 * 4, 50), 20, 20));
    }
    EXPECT_EQ(&sprite->forDensity(2), sprite.get()) << c.what;
    // Asking again must give the base picture again without a second error line; the count below
    // covers both calls.
    EXPECT_EQ(&sprite->forDensity(2), sprite.get()) << c.what << ", drawn again";
    const std::string prefix = c.changeAfterListing ? "Resources: the image " : "Resources: cannot read the image ";
    EXPECT_TRUE(log.has(LogLevel::Error, prefix + file + c.line)) << c.what;
    EXPECT_EQ(log.count("box@2x.png"), 1) << c.what;
  }
}

// A slicing that cannot be used leaves the picture drawn whole, and says why with the file.
TEST_F(ResourcesTest, ABadSliceFileIsReportedAndThePictureStillDraws) {
  struct Case {
    const char* slice;
    const char* why;
  };
  // Each row breaks one rule. In the last, the left and right borders add up to 40, more than the
  // picture's width of 20; in the one before, 0.1 is under the lowest density of 0.25.
  const Case cases[] = {
      {"not json", "expected {\"slice\": {\"border\": [...], ...}}"},
      {R"({"slice": {"border": [1, 2, 3]}})", "\"border\" must be four numbers (left, bottom, right, top)"},
      {R"({"slice": {"border": [1, 1, 1, 1], "outset": [1, -1, 1, 1]}})", "\"outset\" must be four numbers from 0 to 4096"},
      {R"({"slice": {"border": [1, 1, 1, 1], "densities": [2, 1]}})", "\"densities\" must rise, from 0.25 to 8 pixels a unit"},
      {R"({"slice": {"densities": [0.1, 1]}})", "\"densities\" must rise, from 0.25 to 8 pixels a unit"},
      {R"({"slice": {"border": [20, 1, 20, 1]}})", "the borders do not fit the 20x15 picture"},
  };
  // Writing this file creates Atlas/ui, so the folder is there when box.png is saved into it. The
  // loop overwrites the content for each case.
  folder.write("Atlas/ui/box.slice", "");
  const std::vector<uint8_t> grey(static_cast<size_t>(20 * 15 * 4), 128);
  ASSERT_TRUE(engine::SavePng(folder.str() + "/Atlas/ui/box.png", grey, 20, 15));
  for (const Case& c : cases) {
    const std::string file = folder.write("Atlas/ui/box.slice", c.slice);
    Resources::ClearCache();
    engine::LogCapture log;
    auto sprite = Resources::LoadSprite("Atlas/ui/box");
    ASSERT_NE(sprite, nullptr) << c.slice;
    // The picture itself is good, so the sprite must still load, at its full width and without
    // slicing.
    EXPECT_FALSE(sprite->sliced()) << c.slice;
    EXPECT_EQ(sprite->width, 20) << c.slice;
    EXPECT_TRUE(log.has(LogLevel::Error, "Resources: the slicing of the sprite Atlas/ui/box (" + file +
                                             ") is not used: " + c.why))
        << c.slice;
  }
}

TEST_F(ResourcesTest, TheOverrideFolderIsSearchedFirst) {
  folder.write("Config/hello.txt", "packaged");
  test::TempDir mod;
  std::filesystem::create_directories(mod.path() / "Config");
  std::ofstream(mod.path() / "Config/hello.txt") << "modded";
  Resources::SetOverrideFolder(mod.str());
  EXPECT_EQ(Resources::LoadText("Config/hello")->text, "modded");
  Resources::SetOverrideFolder("");
  // The path is loaded again with no ClearCache between, so changing the override must by itself
  // bring the packaged text back.
  EXPECT_EQ(Resources::LoadText("Config/hello")->text, "packaged");
}

TEST_F(ResourcesTest, PathsCannotLeaveTheResourcesFolder) {
  folder.write("inside.txt", "ok");
  // This file really exists one level above the resources folder, so a null for
  // ../outside-resources means the path was refused, not that nothing was found.
  std::ofstream(std::filesystem::path(folder.str()).parent_path() / "outside-resources.txt") << "secret";
  for (const char* path : {"../outside-resources", "/etc/passwd", "a/../inside", "./inside", "", "a//b"}) {
    EXPECT_EQ(Resources::LoadText(path), nullptr) << path;
  }
  // The plain name loads, so the null for ./inside comes from the form of the path and not from a
  // missing file.
  EXPECT_NE(Resources::LoadText("inside"), nullptr);
}

TEST_F(ResourcesTest, MaterialsReadTheirPropertiesAndReportBadOnes) {
  folder.writePng("Textures/skin.png");
  folder.write("Materials/Shark.mat", R"({"material": {"shader": "Dissolve", "color": "#ff800080",
      "texture": "Textures/skin", "floats": {"_DissolveValue": 0.2}, "colors": {"_EdgeColor": [1, 1, 0]}}})");
  folder.write("Materials/Broken.mat", R"({"material": {"color": "orange"}})");
  auto m = Resources::LoadMaterial("Materials/Shark");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->shader, "Dissolve");
  // The colour text is red, green, blue, alpha in hex pairs: #ff800080 has 80 for green and alpha,
  // which is 128 of 255, about 0.502.
  EXPECT_NEAR(m->color().g, 128 / 255.0f, 1e-6f);
  EXPECT_NEAR(m->color().a, 128 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(m->GetFloat("_DissolveValue"), 0.2f);
  // The file gives three numbers, and the missing alpha becomes 1.
  EXPECT_EQ(m->GetColor("_EdgeColor"), (engine::Color{1, 1, 0, 1}));
  ASSERT_NE(m->mainTexture, nullptr);
  EXPECT_EQ(m->mainTexture->height, 1);

  engine::LogCapture log;
  EXPECT_EQ(Resources::LoadMaterial("Materials/Broken"), nullptr);
  EXPECT_EQ(log.count("Materials/Broken"), 1);
  // A failed load stays null when repeated, and the log count must not grow.
  EXPECT_EQ(Resources::LoadMaterial("Materials/Broken"), nullptr);
  EXPECT_EQ(log.count("Materials/Broken"), 1);  // reported once
}

TEST_F(ResourcesTest, ConfigurationAssetsFillTheirRecordAndKeepDefaults) {
  folder.write("tuning.asset", R"({"config": "Tuning", "level": 7, "title": "deep", "steps": [1, 2, 3]})");
  folder.write("other.asset", R"({"config": "SomethingElse", "level": 7})");
  folder.write("bad.asset", R"({"config": "Tuning", "level": "seven", "speed": 4})");
  auto t = Resources::LoadConfig<Tuning>("tuning");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->level, 7);
  EXPECT_FLOAT_EQ(t->speed, 2);  // not in the file: the default
  EXPECT_EQ(t->title, "deep");
  EXPECT_EQ(t->steps, (std::vector<int>{1, 2, 3}));
  // The file reads well, but its "config" names another record, so it is null for Tuning.
  EXPECT_EQ(Resources::LoadConfig<Tuning>("other"), nullptr);  // an asset of another type

  engine::LogCapture log;
  auto bad = Resources::LoadConfig<Tuning>("bad");  // the bad field is reported, the rest is read
  ASSERT_NE(bad, nullptr);
  // The text "seven" does not fit an int, so level keeps its default of 1, while speed, which
  // comes after it in the file, is still read.
  EXPECT_EQ(bad->level, 1);
  EXPECT_FLOAT_EQ(bad->speed, 4);
  EXPECT_EQ(log.count("Tuning.level"), 1);
}

TEST_F(ResourcesTest, ASceneTemplateMakesRootObjectsInFileOrderWithReferencesAcrossThem) {
  folder.write("Scenes/Test.json", R"({"template": {"name": "Test", "children": [
      {"name": "First"},
      {"name": "UI", "children": [{"name": "Layer", "components": [
          {"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 3}]}]},
      {"name": "Last"}]}})");
  auto t = Resources::LoadTemplate("Scenes/Test");
  ASSERT_NE(t, nullptr);
  auto roots = engine::InstantiateScene(*t);
  // The template's own name, Test, makes no object: its three children become the roots, each
  // without a parent.
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[0]->name, "First");
  EXPECT_EQ(roots[2]->name, "Last");
  for (auto* go : roots) EXPECT_EQ(go->transform().parent(), nullptr);
  // The path starts at a root's name and goes down to the child, so this also shows that nested
  // objects were made and placed in the host's scene.
  auto* canvas = host.scene().find("UI/Layer")->getComponent<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->sortingOrder, 3);
}

}  // namespace
