// The page's hide and leave events, heard from the document itself rather than through SDL,
// whose events reach the game only with the next frame: a hidden tab runs no more animation
// frames, and a page being left runs none at all.
#include "engine/platform/PageLife.h"

#include <emscripten/emscripten.h>

namespace engine {

namespace {

std::function<void()>& Subscriber() {
  static std::function<void()> kept;
  return kept;
}

extern "C" EMSCRIPTEN_KEEPALIVE void shark_page_hidden() {
  if (Subscriber()) Subscriber()();
}

// `visibilitychange` reaches the document before the page's own listeners on the window (it
// bubbles), so the settings are saved before pre.js copies the data folder to IndexedDB;
// `pagehide` is the last event a page being left is sure to get.
EM_JS(void, ListenForPageHide, (), {
  if (Module.pageHideListening) return;
  Module.pageHideListening = true;
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) Module._shark_page_hidden();
  });
  addEventListener('pagehide', function () { Module._shark_page_hidden(); }, true);
});

}  // namespace

void PageLife::OnHidden(std::function<void()> kept) {
  Subscriber() = std::move(kept);
  ListenForPageHide();
}

}  // namespace engine
