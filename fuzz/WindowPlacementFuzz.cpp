// Feeds arbitrary bytes to the reader of the remembered window's file, which a crash, a disk full
// or a player's editor may have left in any state. Besides never crashing: an accepted file holds
// a usable window, writes back as it reads, and fits onto a display however it was saved.
#include <string>

#include "engine/platform/WindowPlacement.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  using engine::WindowPlacement;
  const std::optional<WindowPlacement> p = WindowPlacement::Parse(fuzz::Text(data, size));
  if (!p) return 0;
  const WindowPlacement::Rect& r = p->rect;
  fuzz::Check(r.width >= WindowPlacement::kMinSide && r.width <= WindowPlacement::kMaxSide &&
                  r.height >= WindowPlacement::kMinSide && r.height <= WindowPlacement::kMaxSide,
              "an accepted window has a usable size");
  const std::optional<WindowPlacement> again = WindowPlacement::Parse(p->Format());
  fuzz::Check(again && again->Format() == p->Format(), "an accepted placement writes back as it reads");
  const WindowPlacement::Rect displays[] = {{0, 0, 1920, 1080}, {1920, -200, 1080, 1920}};
  const WindowPlacement::Rect f = p->FitTo(displays).rect;
  bool onOne = false;
  for (const auto& d : displays) {
    onOne = onOne || (f.x >= d.x && f.y >= d.y && f.x + f.width <= d.x + d.width && f.y + f.height <= d.y + d.height);
  }
  fuzz::Check(onOne, "a fitted window lies wholly on one display");
  return 0;
}
