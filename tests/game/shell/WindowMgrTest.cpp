/*
 * Exercises the window manager with small journalling screens whose templates are written to a
 * temporary folder. Opening a window loads UI/UI_<class>, places it under the canvas of its layer
 * and runs its hooks, at once or around an animation. Closing hides the window but keeps the
 * object for the next opening. The tests read the hook order from a shared journal and the rest
 * from the manager's lists and the windows' own state. Types, templates and layer canvases have to
 * be in place before the first window is requested, which the fixture sees to.
 */
#include "game/shell/WindowMgr.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/BaseWindowWrapper.h"
#include "game/shell/ShellTypes.h"
#include "game/shell/UIRootTwoD.h"
#include "game/shell/WindowInfo.h"
#include "support/TestHost.h"

namespace {

using engine::GameObject;
using engine::LogLevel;

// One journal for the whole process, since the windows are created from templates and cannot be
// handed a reference to it. The fixture clears it so that no test sees the hooks of an earlier
// one.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// Test screens that write every hook to the journal as "<Class>.<Hook>".
#define JOURNAL_WINDOW(Name)                                                       \
  class Name : public BaseWindowWrapper<Name> {                                   \
   public:                                                                        \
    void InitCtrl() override { note("InitCtrl"); }                                \
    void OnPreOpen() override { note("OnPreOpen"); }                              \
    void InitMsg() override { note("InitMsg"); }                                  \
    void OnOpen() override {                                                      \
      BaseWindow::OnOpen();                                                       \
      note("OnOpen");                                                             \
    }                                                                             \
    void InitBtn() override { note("InitBtn"); }                                  \
    void ClearMsg() override { note("ClearMsg"); }                                \
    void OnPreClose() override { note("OnPreClose"); }                            \
    void OnClose() override {                                                     \
      BaseWindow::OnClose();                                                      \
      note("OnClose");                                                            \
    }                                                                             \
                                                                                  \
   private:                                                                       \
    void note(const char* hook) { Journal().push_back(std::string(#Name ".") + hook); } \
  };

// Each scenario has a class of its own because Instance() is per class. The class name also serves
// as the registered type name and as the end of the template path, so the three have to agree.
JOURNAL_WINDOW(PlainWindow)
JOURNAL_WINDOW(ScaleWindow)
JOURNAL_WINDOW(GroupA1)
JOURNAL_WINDOW(GroupA2)
JOURNAL_WINDOW(GroupB)
JOURNAL_WINDOW(MaskWindow)
JOURNAL_WINDOW(BackdropWindow)
JOURNAL_WINDOW(ModalWindow)
JOURNAL_WINDOW(SlideWindow)
JOURNAL_WINDOW(FadeWindow)

// A full-screen window with one content panel in the middle.
std::string WindowTemplate(const std::string& type, const std::string& info) {
  // The info text is spliced into the WindowInfo object right after its type, so it is either
  // empty or starts with a comma, as in: , "mask": true. Anchors from 0 to 1 with a zero sizeDelta
  // stretch the window over its parent, which leaves room to press beside the 400 by 300 panel.
  return R"({"template": {"name": ")" + type + R"(", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Canvas"},
      {"type": "WindowInfo")" + info + R"(},
      {"type": ")" + type + R"("}],
    "children": [{"name": "Panel", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 300]}, {"type": "Image"}]}]}})";
}

// Builds the UI by hand: registered types, template files and a UIRoot with four layer canvases.
// The members are ready before the constructor body runs, so dir can be written to and the host
// has a scene by then.
class WindowMgrTest : public ::testing::Test {
 protected:
  WindowMgrTest() {
    RegisterShellTypes();
    // The templates refer to their script by this string, so a new test window needs a line here
    // as well as a template below.
    engine::TypeRegistry::RegisterComponent<PlainWindow>("PlainWindow");
    engine::TypeRegistry::RegisterComponent<ScaleWindow>("ScaleWindow");
    engine::TypeRegistry::RegisterComponent<GroupA1>("GroupA1");
    engine::TypeRegistry::RegisterComponent<GroupA2>("GroupA2");
    engine::TypeRegistry::RegisterComponent<GroupB>("GroupB");
    engine::TypeRegistry::RegisterComponent<MaskWindow>("MaskWindow");
    engine::TypeRegistry::RegisterComponent<BackdropWindow>("BackdropWindow");
    engine::TypeRegistry::RegisterComponent<ModalWindow>("ModalWindow");
    engine::TypeRegistry::RegisterComponent<SlideWindow>("SlideWindow");
    engine::TypeRegistry::RegisterComponent<FadeWindow>("FadeWindow");
    Journal().clear();
    // A fixed size gives the backdrop test known coordinates: the middle of the screen is (960,
    // 540).
    engine::Screen::SetSize(1920, 1080);

    write("UI/UI_PlainWindow", WindowTemplate("PlainWindow", ""));
    write("UI/UI_ScaleWindow", WindowTemplate("ScaleWindow", R"(, "animType": "Scale", "closeAnimType": "Scale")"));
    write("UI/UI_GroupA1", WindowTemplate("GroupA1", R"(, "group": 2)"));
    write("UI/UI_GroupA2", WindowTemplate("GroupA2", R"(, "group": 2)"));
    write("UI/UI_GroupB", WindowTemplate("GroupB", R"(, "group": 3)"));
    write("UI/UI_MaskWindow", WindowTemplate("MaskWindow", R"(, "mask": true)"));
    write("UI/UI_BackdropWindow", WindowTemplate("BackdropWindow", R"(, "closeOnEmpty": true)"));
    write("UI/UI_ModalWindow", WindowTemplate("ModalWindow", R"(, "windowType": "Modal")"));
    write("UI/UI_SlideWindow", WindowTemplate("SlideWindow", R"(, "animType": "Position", "closeAnimType": "Position",
        "defaultPos": [0, -800, 0], "openPos": [0, 0, 0], "animTime": 0.5)"));
    write("UI/UI_FadeWindow", WindowTemplate("FadeWindow", R"(, "animType": "ScaleAndAlpha", "closeAnimType": "Alpha")"));
    // Loads without trouble but carries no window script, for the second kind of failure in the
    // last test.
    write("UI/UI_NoScript", R"({"template": {"name": "NoScript", "components": [{"type": "RectTransform"}]}})");
    // The shared backdrop and mask are the packaged ones.
    engine::Resources::SetOverrideFolder(dir.str());

    GameObject* root = host.scene().createGameObject("UIRoot");
    auto* ui = root->addComponent<UIRootTwoD>();
    const char* names[] = {"Normal", "Modal", "Tips", "System"};
    GameObject* layers[4];
    // Each layer sorts above the one before it, from 0 for Normal to 3 for System.
    for (int i = 0; i < 4; ++i) {
      layers[i] = host.scene().createGameObject(names[i], &root->transform());
      layers[i]->addComponent<engine::RectTransform>();
      layers[i]->addComponent<engine::Canvas>()->sortingOrder = i;
    }
    ui->normalCanvas = layers[0];
    ui->modalCanvas = layers[1];
    ui->tipCanvas = layers[2];
    ui->systemCanvas = layers[3];
    normal = layers[0];
    modal = layers[1];
  }

  // Clears the override before dir, a member, is destroyed, so the resources no longer point to
  // the temporary folder when it goes.
  ~WindowMgrTest() override { engine::Resources::SetOverrideFolder(""); }

  // Takes a resource path without its extension, the form the loaders use. The temporary stream is
  // closed at the end of its statement, so the file is complete before anything loads it.
  void write(const std::string& path, const std::string& text) {
    std::filesystem::path file = dir.path() / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  // Returns the journal and empties it, so each expectation covers only the hooks run since the
  // last call.
  static std::vector<std::string> Take() {
    auto j = Journal();
    Journal().clear();
    return j;
  }

  test::TempDir dir;
  test::TestHost host;
  WindowMgr& mgr = WindowMgr::Instance();
  GameObject* normal = nullptr;
  GameObject* modal = nullptr;
};

using Hooks = std::vector<std::string>;

// Without an animation the whole sequence runs inside OpenWindow or CloseWindow, so the journal is
// checked without stepping the host. Opening an open window or closing a closed one runs no hook
// and leaves openList as it was.
TEST_F(WindowMgrTest, AWindowWithoutAnimationRunsItsHooksInOrderAndIsNeverDestroyed) {
  mgr.OpenWindow<PlainWindow>();
  EXPECT_EQ(Take(), (Hooks{"PlainWindow.InitCtrl", "PlainWindow.OnPreOpen", "PlainWindow.InitMsg", "PlainWindow.OnOpen",
                           "PlainWindow.InitBtn"}));
  PlainWindow* w = PlainWindow::Instance();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->gameObject().name, "Win_PlainWindow");
  EXPECT_EQ(w->transform().parent(), &normal->transform());
  EXPECT_TRUE(w->hasOpen);
  EXPECT_TRUE(w->canvas->enabled());
  EXPECT_EQ(mgr.openList, (std::vector<std::string>{"PlainWindow"}));

  mgr.OpenWindow<PlainWindow>();  // already open: nothing happens
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(mgr.openList.size(), 1u);

  mgr.CloseWindow<PlainWindow>();
  EXPECT_EQ(Take(), (Hooks{"PlainWindow.ClearMsg", "PlainWindow.OnPreClose", "PlainWindow.OnClose"}));
  EXPECT_FALSE(w->hasOpen);
  EXPECT_FALSE(w->canvas->enabled());
  EXPECT_FALSE(w->canvasGroup->interactable);
  EXPECT_TRUE(mgr.openList.empty());
  mgr.CloseWindow<PlainWindow>();  // already closed: nothing happens
  EXPECT_TRUE(Take().empty());

  host.step(5);
  EXPECT_EQ(PlainWindow::Instance(), w);  // still the same object, kept active but hidden
  EXPECT_TRUE(w->gameObject().activeSelf());
  mgr.OpenWindow<PlainWindow>();
  // Only the first entry matters: InitCtrl would stand before OnPreOpen if the window had been
  // built again.
  EXPECT_EQ(Take().front(), "PlainWindow.OnPreOpen");  // created once: no second InitCtrl
}

// OpenWindow runs the hooks up to InitMsg and the rest wait for the animation. Note the order at
// its end: InitBtn comes before OnOpen here, while a window without animation runs OnOpen first.
TEST_F(WindowMgrTest, AnAnimatedWindowOpensAndClosesAfterItsAnimationInUnscaledTime) {
  engine::Time::setTimeScale(0);  // an ad may have stopped the game's time
  mgr.OpenWindow<ScaleWindow>();
  EXPECT_EQ(Take(), (Hooks{"ScaleWindow.InitCtrl", "ScaleWindow.OnPreOpen", "ScaleWindow.InitMsg"}));
  ScaleWindow* w = ScaleWindow::Instance();
  EXPECT_EQ(w->transform().localScale(), engine::Vector3::zero());
  // Nothing has finished after 0.25 seconds, but 0.1 more is enough. The template sets no
  // animTime, so this pins the default duration between the two.
  host.stepSeconds(0.25);
  EXPECT_TRUE(Take().empty());
  host.stepSeconds(0.1);
  EXPECT_EQ(Take(), (Hooks{"ScaleWindow.InitBtn", "ScaleWindow.OnOpen"}));
  EXPECT_NEAR(w->transform().localScale().x, 1.0f, 1e-5f);

  mgr.CloseWindow<ScaleWindow>();
  EXPECT_EQ(Take(), (Hooks{"ScaleWindow.ClearMsg", "ScaleWindow.OnPreClose"}));
  EXPECT_TRUE(w->canvas->enabled());  // still visible while it shrinks
  host.stepSeconds(0.35);
  EXPECT_EQ(Take(), (Hooks{"ScaleWindow.OnClose"}));
  EXPECT_FALSE(w->canvas->enabled());
  // Puts the clock back so that the stopped time scale is not left behind.
  engine::Time::setTimeScale(1);
}

TEST_F(WindowMgrTest, SlideAndFadeAnimationsMoveBetweenTheirEnds) {
  mgr.OpenWindow<SlideWindow>();
  SlideWindow* slide = SlideWindow::Instance();
  EXPECT_NEAR(slide->transform().localPosition().y, -800, 1e-3f);
  host.stepSeconds(0.25);
  float halfway = slide->transform().localPosition().y;
  // Out-quad progress at half time is 1 - 0.5 * 0.5 = 0.75, and -800 + 0.75 * 800 = -200. The
  // tolerance is wider than at the ends because the value is sampled while the window is moving
  // fast.
  EXPECT_NEAR(halfway, -200, 0.5f);  // out-quad: three quarters of the way after half the time
  // Brings the total to 0.55 seconds, just past the animTime of 0.5.
  host.stepSeconds(0.3);
  EXPECT_NEAR(slide->transform().localPosition().y, 0, 1e-3f);
  EXPECT_EQ(Take().back(), "SlideWindow.OnOpen");
  mgr.CloseWindow<SlideWindow>();
  host.stepSeconds(0.6);
  EXPECT_NEAR(slide->transform().localPosition().y, -800, 1e-3f);
  EXPECT_EQ(Take().back(), "SlideWindow.OnClose");

  // This window opens with ScaleAndAlpha, so scale and alpha both start at zero, but it closes
  // with Alpha alone.
  mgr.OpenWindow<FadeWindow>();
  FadeWindow* fade = FadeWindow::Instance();
  EXPECT_EQ(fade->canvasGroup->alpha, 0);
  EXPECT_EQ(fade->transform().localScale(), engine::Vector3::zero());
  host.stepSeconds(0.35);
  EXPECT_NEAR(fade->canvasGroup->alpha, 1, 1e-5f);
  EXPECT_NEAR(fade->transform().localScale().x, 1, 1e-5f);
  mgr.CloseWindow<FadeWindow>();
  host.stepSeconds(0.35);
  EXPECT_NEAR(fade->canvasGroup->alpha, 0, 1e-5f);
  EXPECT_NEAR(fade->transform().localScale().x, 1, 1e-5f);  // a fade-out leaves the scale alone
  EXPECT_FALSE(fade->canvas->enabled());
}

// GroupA1 and GroupA2 share group 2, GroupB is in group 3 and PlainWindow names no group. Opening
// GroupA2 therefore closes GroupA1 alone, and openList keeps the remaining windows in the order
// they were opened.
TEST_F(WindowMgrTest, OpeningAWindowClosesTheOthersOfItsGroupOnly) {
  mgr.OpenWindow<GroupA1>();
  mgr.OpenWindow<GroupB>();
  mgr.OpenWindow<PlainWindow>();
  mgr.OpenWindow<GroupA2>();
  EXPECT_FALSE(GroupA1::Instance()->hasOpen);
  EXPECT_TRUE(GroupB::Instance()->hasOpen);
  EXPECT_TRUE(PlainWindow::Instance()->hasOpen);
  EXPECT_TRUE(GroupA2::Instance()->hasOpen);
  EXPECT_EQ(mgr.openList, (std::vector<std::string>{"GroupB", "PlainWindow", "GroupA2"}));
  // The newest window is drawn on top of its layer.
  EXPECT_EQ(normal->transform().children().back(), &GroupA2::Instance()->transform());
}

// CloseWindow fetches the window the way OpenWindow does, which builds it and runs InitCtrl. As it
// is not open, no closing hook follows. Its object stays inactive, unlike that of a window closed
// after use, which stays active with its canvas disabled.
TEST_F(WindowMgrTest, ClosingAWindowNeverOpenedCreatesItHiddenAndNothingElse) {
  mgr.CloseWindow<PlainWindow>();
  EXPECT_EQ(Take(), (Hooks{"PlainWindow.InitCtrl"}));
  ASSERT_EQ(mgr.allList.count("PlainWindow"), 1u);
  PlainWindow* w = PlainWindow::Instance();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->hasOpen);
  EXPECT_FALSE(w->gameObject().activeSelf());
  EXPECT_TRUE(mgr.openList.empty());
}

// Asking for Instance() is enough to create the window without opening it. OpenWindow and
// GetWindow must then use that object and not build a second one.
TEST_F(WindowMgrTest, InstanceIsTheSameBeforeAndAfterTheFirstOpening) {
  PlainWindow* before = PlainWindow::Instance();
  ASSERT_NE(before, nullptr);
  EXPECT_FALSE(before->hasOpen);
  mgr.OpenWindow<PlainWindow>();
  EXPECT_EQ(PlainWindow::Instance(), before);
  EXPECT_EQ(mgr.GetWindow("PlainWindow"), before);
}

TEST_F(WindowMgrTest, WindowsGoUnderTheCanvasOfTheirLayer) {
  mgr.OpenWindow<ModalWindow>();
  EXPECT_EQ(ModalWindow::Instance()->transform().parent(), &modal->transform());
}

// Siblings are drawn in index order, so the mask has to sit exactly one index before its window:
// above the windows further back, but below its own.
TEST_F(WindowMgrTest, TheMaskLiesDirectlyBehindItsWindowWhileItIsOpen) {
  mgr.OpenWindow<PlainWindow>();
  mgr.OpenWindow<MaskWindow>();
  MaskWindow* w = MaskWindow::Instance();
  GameObject* mask = w->mask.get();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->name, "Mask");
  EXPECT_EQ(mask->transform().parent(), &normal->transform());
  EXPECT_EQ(mask->transform().siblingIndex() + 1, w->transform().siblingIndex());
  EXPECT_TRUE(mask->activeSelf());

  mgr.CloseWindow<MaskWindow>();
  EXPECT_FALSE(mask->activeSelf());
  // Reopened above another window: the same mask moves along, still directly behind.
  mgr.OpenWindow<GroupB>();
  // GroupB is now last in the layer, so reopening has to move both the window and its mask past
  // it. Moving the window alone would leave the mask behind GroupB.
  mgr.OpenWindow<MaskWindow>();
  EXPECT_EQ(w->mask.get(), mask);
  EXPECT_EQ(mask->transform().siblingIndex() + 1, w->transform().siblingIndex());
  EXPECT_EQ(normal->transform().children().back(), &w->transform());
}

TEST_F(WindowMgrTest, ThePressOnTheBackdropClosesTheWindowButNotAPressOnItsContent) {
  mgr.OpenWindow<BackdropWindow>();
  BackdropWindow* w = BackdropWindow::Instance();
  GameObject* backdrop = w->emptyClose.get();
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(backdrop->name, "EmptyClose");
  // The backdrop is a child of the window, not a sibling as the mask is. As the first child it
  // lies under the panel, which therefore takes presses on the content before the backdrop can.
  EXPECT_EQ(w->transform().getChild(0), &backdrop->transform());  // behind the content
  host.step();

  // Queues press and release at the same point, then steps once so that both are handled as one
  // tap.
  auto tap = [&](engine::Vector2 p) {
    engine::Input::PushPointer({engine::PointerEvent::Type::Down, 0, p});
    engine::Input::PushPointer({engine::PointerEvent::Type::Up, 0, p});
    host.step();
  };
  tap({960, 540});  // the panel in the middle
  EXPECT_TRUE(w->hasOpen);
  tap({100, 100});  // the backdrop around it
  EXPECT_FALSE(w->hasOpen);
}

// A missing template gives two errors on the first request, one from the loader and one from the
// manager. The null result is remembered, so OpenWindow reports its own failure without trying the
// loader again.
TEST_F(WindowMgrTest, AWindowThatCannotBeMadeIsReportedAndRemembered) {
  engine::LogCapture log;
  EXPECT_EQ(mgr.GetWindow("MissingWindow"), nullptr);
  EXPECT_TRUE(log.has(LogLevel::Error, "Failed UIPrb_Local from UI/UI_MissingWindow"));
  EXPECT_TRUE(log.has(LogLevel::Error, "无法获得窗口MissingWindow资源！"));
  mgr.OpenWindow("MissingWindow");
  EXPECT_TRUE(log.has(LogLevel::Error, "open window fail window is null MissingWindow"));
  EXPECT_EQ(log.count("Failed UIPrb_Local"), 1);  // not loaded again

  // Here the template exists but has no component of the requested name, so the manager gives null
  // with a different message.
  EXPECT_EQ(mgr.GetWindow("NoScript"), nullptr);
  EXPECT_TRUE(log.has(LogLevel::Error, "预制上没有挂对应的脚本:NoScript"));
}

}  // namespace
