#include "engine/platform/Replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "support/TestHost.h"

namespace {

using namespace engine;

// What the game saw each frame: its time step, the input the event system took, and pauses.
struct Seen {
  std::vector<std::string> lines;
};

class Watcher : public Component {
 public:
  Seen* seen = nullptr;

 protected:
  void update() override {
    seen->lines.push_back("frame " + std::to_string(Time::frameCount()) + " dt " + std::to_string(Time::unscaledDeltaTime()) +
                          " screen " + std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()) +
                          " mouse " + std::to_string(Input::mousePosition().x) +
                          (Input::GetKeyDown(KeyCode::Space) ? " space" : "") + (Input::GetKey(KeyCode::W) ? " w" : ""));
  }
  void onApplicationPause(bool paused) override {
    seen->lines.push_back(std::string(paused ? "paused" : "resumed") + " in frame " + std::to_string(Time::frameCount()));
  }
};

// One scripted run: steps of different lengths, presses, a pause between frames and one
// inside a frame, a new screen size.
void Script(Engine& engine) {
  Input::PushPointer({PointerEvent::Type::Down, 1, {100, 200}});
  Input::PushKey(KeyCode::Space, true);
  engine.frame(1.0 / 60);
  Input::PushKey(KeyCode::Space, false);
  Input::PushKey(KeyCode::W, true);
  engine.frame(0.05);
  engine.setPaused(true);  // between frames, as a host that lost focus does
  engine.frame(1.0 / 60, 3);
  Screen::SetSize(800, 600);
  Input::PushPointer({PointerEvent::Type::Up, 1, {300, 40}});
  engine.frame(1.0 / 60);
  engine.setPaused(false);
  engine.frame(0.02);
}

TEST(Replay, APlaybackShowsTheGameEveryFrameAsTheRecordingSawIt) {
  test::TempDir dir;
  const std::string file = dir.str() + "/run.replay";
  Seen recorded, played;
  {
    test::TestHost host(3);
    Screen::SetSize(1280, 720);
    host.scene().createGameObject("Watcher")->addComponent<Watcher>()->seen = &recorded;
    std::string error;
    ASSERT_TRUE(Replay::StartRecording(file, {{"seed", 3}}, error)) << error;
    Script(host.engine());
    Replay::Finish();
  }
  ReplayData data;
  std::string error;
  ASSERT_TRUE(Replay::Load(file, data, error)) << error;
  EXPECT_EQ(data.header["seed"], 3);
  EXPECT_EQ(data.header["build"], Replay::BuildIdentity());
  ASSERT_EQ(data.frames.size(), 5u);
  {
    test::TestHost host(3);
    Screen::SetSize(1280, 720);
    host.scene().createGameObject("Watcher")->addComponent<Watcher>()->seen = &played;
    Replay::StartPlayback(std::move(data));
    // The live input and pauses of a host showing a replay are not the recorded player's.
    Input::PushKey(KeyCode::Space, true);
    host.engine().setPaused(true);
    Screen::SetSize(640, 480);
    int frames = 0;
    while (const std::optional<Replay::Step> step = Replay::NextStep()) {
      host.engine().frame(step->dt, step->frames);
      ++frames;
    }
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(Replay::framesPlayed(), 5u);
    Replay::Finish();
    Screen::SetSize(1280, 720);
  }
  EXPECT_EQ(played.lines, recorded.lines);
  // A paused frame advances nothing: the two frames of the pause show only as its start and end.
  ASSERT_EQ(recorded.lines.size(), 5u);
  EXPECT_NE(recorded.lines[0].find(" space"), std::string::npos) << recorded.lines[0];
  EXPECT_NE(recorded.lines[2].find("paused in frame 2"), std::string::npos) << recorded.lines[2];
  EXPECT_NE(recorded.lines[3].find("resumed in frame 6"), std::string::npos)
      << "the paused frame that stands for 3 counts 3: " << recorded.lines[3];
  EXPECT_NE(recorded.lines[4].find("frame 7 "), std::string::npos) << recorded.lines[4];
  EXPECT_NE(recorded.lines[4].find("screen 800x600 mouse 300"), std::string::npos)
      << "what came in while paused holds after it: " << recorded.lines[4];
}

TEST(Replay, KeysAndTextsOfAFrameComeBackInTheOrderTheyCame) {
  // A fast typist: "Yo", Backspace, "u" in one frame must not come back as "You" then Backspace.
  test::TempDir dir;
  const std::string file = dir.str() + "/typing.replay";
  {
    test::TestHost host(1);
    std::string error;
    ASSERT_TRUE(Replay::StartRecording(file, {{"seed", 1}}, error)) << error;
    Input::PushText("Yo");
    Input::PushKey(KeyCode::Backspace, true);
    Input::PushText("u");
    Input::PushKey(KeyCode::P, true);  // a key code added after the first replays
    host.engine().frame(1.0 / 60);
    Replay::Finish();
  }
  ReplayData data;
  std::string error;
  ASSERT_TRUE(Replay::Load(file, data, error)) << error;
  ASSERT_EQ(data.texts, (std::vector<std::string>{"Yo", "u"}));
  EXPECT_EQ(data.textAt, (std::vector<uint32_t>{0, 1}));
  ASSERT_EQ(data.keys.size(), 2u);
  EXPECT_EQ(data.keys[1].first, KeyCode::P);
}

// What a name field shows and what focus news the engine took, frame by frame.
class FieldWatcher : public Component {
 public:
  Seen* seen = nullptr;
  InputField* field = nullptr;

 protected:
  void update() override { note("frame " + std::to_string(Time::frameCount())); }
  void onApplicationPause(bool paused) override { note(paused ? "paused" : "resumed"); }

 private:
  void note(const std::string& when) {
    std::string focus;
    for (bool f : Engine::Get().eventSystem().frameInput().focusChanges) focus += f ? " focus" : " blur";
    seen->lines.push_back(when + ": \"" + field->text() + "\"" + (field->isFocused() ? " editing" : "") + focus);
  }
};

// A page's text box over the name field sends whole texts (a phone's keyboard, an IME), and the
// page's sight and focus come and go: both are the player's input and come back on replay.
TEST(Replay, ThePagesTextBoxEditsAndFocusChangesComeBack) {
  test::TempDir dir;
  const std::string file = dir.str() + "/name.replay";
  auto run = [](Seen& seen, auto&& drive) {
    test::TestHost host(2);
    Screen::SetSize(1280, 720);
    GameObject* root = host.scene().createGameObject("Canvas");
    root->addComponent<RectTransform>();
    root->addComponent<Canvas>();
    GameObject* name = host.scene().createGameObject("Name", &root->transform());
    name->addComponent<RectTransform>()->sizeDelta = {600, 100};
    name->addComponent<Image>();
    auto* watcher = host.scene().createGameObject("Watcher")->addComponent<FieldWatcher>();
    watcher->seen = &seen;
    watcher->field = name->addComponent<InputField>();
    watcher->field->setText("You");
    drive(host.engine());
    Replay::Finish();
  };
  Seen recorded, played;
  run(recorded, [&](Engine& engine) {
    std::string error;
    ASSERT_TRUE(Replay::StartRecording(file, {{"seed", 2}}, error)) << error;
    engine.frame(1.0 / 60);
    Input::PushFieldEdit({FieldEdit::Kind::Focus, ""});
    engine.frame(1.0 / 60);
    Input::PushFieldEdit({FieldEdit::Kind::Text, "sha"});
    Input::PushFieldEdit({FieldEdit::Kind::Text, "鲨鱼🦈"});  // an IME's composition, then its choice
    engine.frame(1.0 / 60);
    Input::PushFocus(false);  // the tab goes out of sight
    engine.frame(1.0 / 60);
    Input::PushFocus(true);
    engine.frame(1.0 / 60);
    Input::PushFieldEdit({FieldEdit::Kind::Text, ""});
    Input::PushFieldEdit({FieldEdit::Kind::Text, "Ada"});
    Input::PushFieldEdit({FieldEdit::Kind::Blur, ""});
    engine.frame(1.0 / 60);
  });
  ReplayData data;
  std::string error;
  ASSERT_TRUE(Replay::Load(file, data, error)) << error;
  run(played, [&](Engine& engine) {
    Replay::StartPlayback(std::move(data));
    while (const std::optional<Replay::Step> step = Replay::NextStep()) engine.frame(step->dt, step->frames);
  });
  EXPECT_EQ(played.lines, recorded.lines);
  const std::vector<std::string> expected = {
      "frame 1: \"You\"",
      "frame 2: \"You\" editing",
      "frame 3: \"鲨鱼🦈\" editing",
      "paused: \"鲨鱼🦈\" editing blur",
      "resumed: \"鲨鱼🦈\" editing focus",
      "frame 5: \"鲨鱼🦈\" editing focus",
      "frame 6: \"Ada\"",
  };
  EXPECT_EQ(recorded.lines, expected) << "the run itself, as the player saw it";
}

}  // namespace
