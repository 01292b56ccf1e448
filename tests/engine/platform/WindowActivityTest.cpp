// Which window events stop the frames (and pause the engine) and which bring them back.
#include "engine/platform/WindowActivity.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "support/TestHost.h"

namespace {

using engine::WindowActivity;
using Event = WindowActivity::Event;

// Keeps each pause call in order, so a second call for the same state would show up as an extra
// entry.
class PauseLog : public engine::Component {
 public:
  std::vector<bool> calls;

 protected:
  void onApplicationPause(bool paused) override { calls.push_back(paused); }
};

// Each case starts with the frames running, so a focus gain alone calls nothing. Losing focus,
// minimising or hiding stops them, and a second cause on top adds no second pause. Restored is
// enough to run again even with no FocusGained, but FocusGained does not outweigh a hidden tab.
TEST(WindowActivity, AwayFromTheWindowNoFramesRunAndTheEngineIsPausedOnce) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    bool runs;
    std::vector<bool> pauseCalls;
  } cases[] = {
      {"an alt-tab away", {Event::FocusLost}, false, {true}},
      {"an alt-tab away and back", {Event::FocusLost, Event::FocusGained}, true, {true, false}},
      {"minimised, then restored", {Event::Minimised, Event::Restored}, true, {true, false}},
      {"minimised after losing focus", {Event::FocusLost, Event::Minimised}, false, {true}},
      {"restored, not yet focused by the window system", {Event::FocusLost, Event::Minimised, Event::Restored},
       true, {true, false}},
      {"a page's tab hidden", {Event::Hidden}, false, {true}},
      {"a page's tab hidden, then shown", {Event::FocusLost, Event::Hidden, Event::Shown}, true, {true, false}},
      {"focus back while the tab is hidden", {Event::Hidden, Event::FocusGained}, false, {true}},
      {"a repeated focus event", {Event::FocusGained, Event::FocusGained}, true, {}},
  };
  for (const Case& c : cases) {
    // A new host, log and activity for every case keep one case's pause from leaking into the
    // next.
    test::TestHost host;
    auto* log = host.scene().createGameObject("Log")->addComponent<PauseLog>();
    WindowActivity activity;
    for (Event e : c.events) {
      activity.handle(e);
      host.step();  // the host runs the frame that takes the change, then stops if it must
    }
    EXPECT_EQ(activity.runsFrames(), c.runs) << c.what;
    EXPECT_EQ(host.engine().paused(), !c.runs) << c.what;
    // The end state alone would not reveal a doubled or missing call, so the whole sequence is
    // compared.
    EXPECT_EQ(log->calls, c.pauseCalls) << c.what;
  }
}

}  // namespace
