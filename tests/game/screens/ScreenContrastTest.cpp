// Every label of every window, in the states a match shows, read against what is drawn behind
// it: the contrast of its colour (every colour of a rich-text label) against the panels under
// its middle must be at least 4.5:1. Panels that let the world show through are taken over
// white and over black, the brightest and darkest the sea can draw behind them. And every
// colour the windows use is one the style page (docs/ui-style.md) names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/UIIngame.h"
#include "game/screens/UIMain.h"
#include "game/shell/Send.h"
#include "game/world/sharks/AICtrl.h"
#include "game/screens/RevivePanelProxy.h"
#include "game/world/sharks/AIProxy.h"
#include "game/screens/ScreenSceneFixture.h"
#include "sdk/mediation/AdOverlay.h"

namespace {

struct Rgb {
  double r, g, b;  // 0..1, sRGB
};

// Blends as the renderer does, in sRGB values.
Rgb Over(Rgb top, double alpha, Rgb under) {
  return {top.r * alpha + under.r * (1 - alpha), top.g * alpha + under.g * (1 - alpha),
          top.b * alpha + under.b * (1 - alpha)};
}

double Luminance(Rgb c) {
  auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double Contrast(Rgb a, Rgb b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string Hex(Rgb c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(std::lround(c.r * 255)),
                static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)));
  return buf;
}

// The colours a panel shows where text lies on it: a plain image's colour, or for a nine-slice
// sprite the lightest and darkest texels of its middle column inside the light edge, tinted.
struct Panel {
  engine::PixelRect rect;
  std::vector<Rgb> colours;
  double alpha = 1;
  std::string name;
};

std::vector<Rgb> SpriteBody(const engine::Image& image, Rgb tint) {
  const engine::Sprite& s = *image.sprite;
  const engine::Texture& t = *s.texture;
  const int x = static_cast<int>(s.x + s.width / 2);
  // The body's rows inside its light edge (and the edge's blend into the fill).
  const int edge = static_cast<int>(std::ceil(4 * s.pixelsPerUnit));
  const int top = static_cast<int>(s.y + s.outset[3]) + edge;
  const int bottom = static_cast<int>(s.y + s.height - s.outset[1]) - edge;
  std::optional<Rgb> lightest, darkest;
  for (int y = std::max(0, top); y < std::min(t.height, bottom); ++y) {
    const uint8_t* p = &t.pixels[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4];
    if (p[3] < 250) continue;  // not the body
    Rgb c{tint.r * p[0] / 255.0, tint.g * p[1] / 255.0, tint.b * p[2] / 255.0};
    if (!lightest || Luminance(c) > Luminance(*lightest)) lightest = c;
    if (!darkest || Luminance(c) < Luminance(*darkest)) darkest = c;
  }
  if (!lightest) return {tint};
  return {*lightest, *darkest};
}

engine::PixelRect PixelsOf(const engine::RectTransform& rect, int screenHeight) {
  auto c = rect.worldCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return {static_cast<int>(x0), screenHeight - static_cast<int>(y1), static_cast<int>(x1 - x0),
          static_cast<int>(y1 - y0)};
}

bool Contains(const engine::PixelRect& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

class ScreenContrastTest : public test::ScreenSceneFixture {
 protected:
  ScreenContrastTest() { engine::Screen::SetSize(1280, 720); }

  static void OnlyOpen(const std::string& window) {
    for (auto& [name, w] : WindowMgr::Instance().allList) {
      if (w && w->hasOpen && name != window) WindowMgr::Instance().CloseWindow(name);
    }
    WindowMgr::Instance().OpenWindow(window);
  }

  // Checks every label drawn now; returns how many were on a panel.
  int Check(const std::string& state) {
    host.stepSeconds(1.0);  // opening animations and slides are over
    std::vector<engine::Canvas*> canvases;
    host.engine().eventSystem().screenCanvases(canvases);  // in drawing order
    std::vector<Panel> drawn;
    int checked = 0;
    for (engine::Canvas* canvas : canvases) {
      if (!canvas->isActiveAndEnabled() || !canvas->visibleInHierarchy()) continue;
      Walk(canvas->transform(), 1.0, state, drawn, checked);
    }
    return checked;
  }

  void Walk(const engine::Transform& t, double alpha, const std::string& state, std::vector<Panel>& drawn,
            int& checked) {
    const engine::GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    for (const auto& c : go.components()) {
      if (auto* canvas = dynamic_cast<const engine::Canvas*>(c.get()); canvas && !canvas->enabled()) return;  // closed
      if (auto* group = dynamic_cast<const engine::CanvasGroup*>(c.get()); group && group->enabled()) {
        alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
      }
    }
    auto* rect = dynamic_cast<const engine::RectTransform*>(&t);
    for (const auto& c : go.components()) {
      if (!rect) break;
      if (auto* image = dynamic_cast<const engine::Image*>(c.get()); image && image->enabled()) {
        engine::Color tint = image->color;
        for (const auto& other : go.components()) {
          auto* s = dynamic_cast<const engine::Selectable*>(other.get());
          if (s && s->enabled() && s->targetGraphic.get() == image) {
            engine::Color k = s->currentTint();
            tint = {tint.r * k.r, tint.g * k.g, tint.b * k.b, tint.a * k.a};
          }
        }
        if (tint.a * alpha <= 0.01) continue;
        Rgb rgb{tint.r, tint.g, tint.b};
        Panel panel{PixelsOf(*rect, 720), {rgb}, tint.a * alpha, go.name};
        if (image->sprite) {
          // An icon is not a panel; a nine-slice sprite is.
          if (!image->sprite->sliced() || image->type != engine::Image::Type::Sliced) continue;
          panel.colours = SpriteBody(*image, rgb);
        }
        drawn.push_back(panel);
      } else if (auto* text = dynamic_cast<const engine::Text*>(c.get()); text && text->enabled() && !text->text.empty()) {
        CheckLabel(*text, *rect, alpha, state, drawn, checked);
      }
    }
    for (const engine::Transform* child : t.children()) Walk(*child, alpha, state, drawn, checked);
  }

  void CheckLabel(const engine::Text& text, const engine::RectTransform& rect, double alpha, const std::string& state,
                  const std::vector<Panel>& drawn, int& checked) {
    const engine::PixelRect box = PixelsOf(rect, 720);
    const int cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    std::vector<const Panel*> under;
    for (const Panel& p : drawn) {
      if (Contains(p.rect, cx, cy)) under.push_back(&p);
    }
    if (under.empty()) return;  // over the world itself: no panel to read it against
    ++checked;
    // Every colour the label shows.
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    const uint32_t base = byte(text.color.r) << 24 | byte(text.color.g) << 16 | byte(text.color.b) << 8 | byte(text.color.a);
    std::vector<engine::TextRun> runs;
    engine::ParseRichText(text.text, text.richText, {"", base}, runs);
    for (const engine::TextRun& run : runs) {
      if (run.text.empty()) continue;
      Rgb ink{(run.rgba >> 24 & 0xff) / 255.0, (run.rgba >> 16 & 0xff) / 255.0, (run.rgba >> 8 & 0xff) / 255.0};
      const double inkAlpha = (run.rgba & 0xff) / 255.0 * alpha;
      // The panels over each backdrop, each panel at each of its colours: the worst of them.
      for (Rgb backdrop : {Rgb{1, 1, 1}, Rgb{0, 0, 0}}) {
        std::vector<Rgb> behind{backdrop};
        for (const Panel* p : under) {
          std::vector<Rgb> next;
          for (const Rgb& b : behind) {
            for (const Rgb& c : p->colours) next.push_back(Over(c, p->alpha, b));
          }
          behind = next;
        }
        for (const Rgb& b : behind) {
          const Rgb seen = Over(ink, inkAlpha, b);
          const double ratio = Contrast(seen, b);
          EXPECT_GE(ratio, 4.5) << "\"" << text.text << "\" (" << text.gameObject().name << ") in " << state << ": "
                                << Hex(seen) << " on " << Hex(b) << " (" << under.back()->name << ") is "
                                << ratio << ":1";
        }
      }
    }
  }
};

TEST_F(ScreenContrastTest, EveryLabelStandsOutFromItsPanel) {
  // The ranking as a match makes it: the real names and colours of the rivals and the player.
  ASSERT_EQ(RankCtrl::Instance()->_Statistics.size(), 7u);
  OnlyOpen("UIMain");
  EXPECT_GT(Check("main"), 0);
  UIMain::Instance()->SettingBtn();
  Check("main-settings");
  UIMain::Instance()->ErrorDlSong();
  EXPECT_GT(Check("main-download-error"), 0);

  OnlyOpen("UIIngame");
  UIIngame* hud = UIIngame::Instance();
  // Each rival in turn in the top three, the player below them in its own row.
  for (size_t first = 0; first < 7; ++first) {
    auto& records = RankCtrl::Instance()->_Statistics;
    for (size_t i = 0; i < records.size(); ++i) records[i]->_Point = 1000 - 10 * static_cast<int>((i + 7 - first) % 7);
    hud->UpdateRank();
    EXPECT_GT(Check("hud"), 3);
  }
  hud->PlayOnClick();
  hud->ShowPrepareHalfTime();
  hud->Show30sRemain();
  host.stepSeconds(0.5);
  Check("hud-notices");

  // The revive panel names each rival in turn, in its colour.
  bool lost = false;
  for (const auto& rival : RankCtrl::Instance()->_Statistics) {
    if (!rival->_isAi) continue;
    engine::GameObject* killer = host.scene().createGameObject("Killer");
    killer->addComponent<AIProxy>()->_statictis = rival.get();
    AICtrl::Instance()->_AIKillPlayer = killer->getComponent<AIProxy>();
    if (!lost) {
      Send::SendMsg(SendType::Lose, EmptyArgs());
      lost = true;
    } else {
      hud->_revive->Show();
    }
    host.stepSeconds(2.5);
    EXPECT_GT(Check("revive by " + rival->_Name), 2);
  }

  for (const char* window : {"UIWin", "UILose", "UILoading", "UIPopup", "UISkin", "UIName", "UISetting"}) {
    OnlyOpen(window);
    Check(window);
  }

  sdk::mediation::ShowingAd ad;
  ad.kind = sdk::mediation::AdKind::RewardedVideo;
  ad.length = 5;
  sdk::mediation::AdOverlay::Show(ad);
  EXPECT_GT(Check("ad"), 0);
  sdk::mediation::AdOverlay::Show(std::nullopt);
}

// The style page's colour table, name to #rrggbb.
std::map<std::string, std::string> StylePalette() {
  std::ifstream in(std::string(SHARK_SOURCE_DIR) + "/docs/ui-style.md");
  std::map<std::string, std::string> palette;
  std::string line;
  const std::regex row(R"(^\| ([a-z0-9-]+) \| (#[0-9a-f]{6}) \|)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, row)) palette[m[1]] = m[2];
  }
  return palette;
}

TEST(UiPalette, EveryColourAWindowUsesIsNamedOnTheStylePage) {
  const auto palette = StylePalette();
  ASSERT_GE(palette.size(), 10u) << "docs/ui-style.md lists the palette as | name | #rrggbb | where |";
  std::set<std::string> named;
  for (const auto& [name, hex] : palette) named.insert(hex);
  // The windows, the main scene's rivals and the player's shark template.
  std::vector<std::string> files;
  for (const char* f : {"UI/UI_UIMain", "UI/UI_UIIngame", "UI/UI_UIWin", "UI/UI_UILose", "UI/UI_UIPopup", "UI/UI_UIName",
                        "UI/UI_UISetting", "UI/UI_UISkin", "UI/UI_UIWaiting", "UI/UI_UILoading",
                        "Prefab/Gameplay/Gulpling", "Prefab/Gameplay/Name", "Scenes/Main"}) {
    files.push_back(std::string(SHARK_SOURCE_DIR) + "/assets/Resources/" + f + ".json");
  }
  const std::regex colour(R"("#([0-9a-fA-F]{6})([0-9a-fA-F]{2})?")");
  int seen = 0;
  for (const std::string& file : files) {
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (auto it = std::sregex_iterator(s.begin(), s.end(), colour); it != std::sregex_iterator(); ++it) {
      std::string hex = "#" + (*it)[1].str();
      std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char ch) { return std::tolower(ch); });
      EXPECT_TRUE(named.count(hex)) << hex << " in " << file << " is not on the style page";
      ++seen;
    }
  }
  EXPECT_GT(seen, 40);
}

// Every text size a window's template sets is one of the style page's type scale.
TEST(UiPalette, EveryTextSizeAWindowUsesIsOnTheTypeScale) {
  std::ifstream page(std::string(SHARK_SOURCE_DIR) + "/docs/ui-style.md");
  std::set<int> scale;
  std::string line;
  const std::regex row(R"(^\| ([0-9]+) \| )");
  std::smatch m;
  while (std::getline(page, line)) {
    if (std::regex_search(line, m, row)) scale.insert(std::stoi(m[1]));
  }
  ASSERT_GE(scale.size(), 4u) << "docs/ui-style.md lists the type scale as | size | use |";
  const std::regex size(R"("fontSize": ([0-9]+))");
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(SHARK_SOURCE_DIR) + "/assets/Resources/UI")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (auto it = std::sregex_iterator(s.begin(), s.end(), size); it != std::sregex_iterator(); ++it) {
      EXPECT_TRUE(scale.count(std::stoi((*it)[1]))) << (*it)[0] << " in " << entry.path().filename() << " is off the type scale";
      ++seen;
    }
  }
  EXPECT_GT(seen, 30);
}

}  // namespace
