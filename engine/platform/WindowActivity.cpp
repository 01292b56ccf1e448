#include "engine/platform/WindowActivity.h"

#include "engine/platform/Input.h"

namespace engine {

void WindowActivity::handle(Event e) {
  switch (e) {
    case Event::FocusLost: focused_ = false; break;
    case Event::FocusGained: focused_ = true; break;
    // A window comes back from the task bar before it gets the focus again; minimising also
    // takes the focus, but not every window system says so.
    case Event::Minimised: minimised_ = true; focused_ = false; break;
    case Event::Restored: minimised_ = false; focused_ = true; break;
    case Event::Hidden: hidden_ = true; break;
    case Event::Shown: hidden_ = false; focused_ = true; break;  // a page's tab shown again has the focus
  }
  const bool paused = !runsFrames();
  if (paused == paused_) return;
  paused_ = paused;
  Input::PushFocus(!paused);  // the engine pauses in the frame that takes it
}

}  // namespace engine
