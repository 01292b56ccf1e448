/*
 * Each frame copies the page's safe insets into Screen and reports to the page whether a match is
 * running; without Emscripten the update does nothing.
 */
#include "engine/platform/PagePhone.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#endif

namespace engine {

#ifdef __EMSCRIPTEN__

namespace {

// The page's safe insets (web/page-phone.js), in the canvas's pixels: left, top, right, bottom.
EM_JS(void, PageSafeInsets, (int* out), {
  var s = Module.sharkPhone ? Module.sharkPhone.insets() : [0, 0, 0, 0];
  for (var i = 0; i < 4; i++) HEAP32[(out >> 2) + i] = s[i] | 0;
});

EM_JS(void, PageMatchRunning, (int running), {
  if (Module.sharkPhone) Module.sharkPhone.matchRunning(running !== 0);
});

}  // namespace

void PagePhone::update(const Engine& engine) {
  int insets[4] = {0, 0, 0, 0};
  PageSafeInsets(insets);
  Screen::SetSafeInsets({insets[0], insets[1], insets[2], insets[3]});
  const int running = engine.pauseAllowed() || engine.playerPaused() ? 1 : 0;
  // matchRunning_ starts at -1, which equals neither 0 nor 1, so the first update reports whatever
  // the state is and later ones call the page only on a change.
  if (running != matchRunning_) {
    matchRunning_ = running;
    PageMatchRunning(running);
  }
}

#else

void PagePhone::update(const Engine&) {}

#endif

}  // namespace engine
