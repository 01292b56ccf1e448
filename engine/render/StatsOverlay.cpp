/*
 * Draws a one-line performance readout in the window's top-left corner: a label rebuilt from the
 * frame statistics every few calls, laid out through the text cache and placed over a translucent
 * black box.
 */
#include "engine/render/StatsOverlay.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "engine/core/FrameStats.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextCache.h"

namespace engine {

void StatsOverlay::draw(Renderer& renderer, TextCache& text, const FrameStats& stats) {
  // Between refreshes label_ stays unchanged, so the figures hold still long enough to read and
  // the cache is asked for the same text.
  if (++framesSinceRefresh_ >= kRefreshFrames) {
    framesSinceRefresh_ = 0;
    const FrameStats::Summary s = stats.summary();
    // The formatting below appends, so the previous line must go first.
    label_.clear();
    fmt::format_to(std::back_inserter(label_),
                   "{:.0f} fps   frame {:.2f} / {:.2f} / {:.2f} ms (p50 / p95 / p99), max {:.2f} ms   "
                   "simulation {:.0f}%",
                   s.fps, s.p50Ms, s.p95Ms, s.p99Ms, s.maxMs, s.simulationShare * 100);
  }
  TextStyle style;
  // A height of 1080 gives 22; below 624 the floor of 12 applies.
  style.fontSize = std::max(12, renderer.height() / 48);
  style.richText = false;
  constexpr float kMargin = 6;
  // A narrow (portrait) window gets the line drawn smaller rather than cut off at the right.
  style.boxWidth = std::max(1, renderer.width() - 2 * static_cast<int>(kMargin));
  style.minScale = 0.25f;
  const TextImage* image = text.get(label_, style);
  if (!image) return;
  DrawVertex quad[4];
  // A 200 by 20 label gets a 212 by 32 box, submitted first so the text lands on top.
  SetQuadRect(quad, 0, 0, static_cast<float>(image->width) + 2 * kMargin, static_cast<float>(image->height) + 2 * kMargin);
  for (DrawVertex& v : quad) v.r = v.g = v.b = 0, v.a = 170;
  renderer.addQuad(quad, 0);
  SetQuadRect(quad, kMargin, kMargin, static_cast<float>(image->width), static_cast<float>(image->height));
  for (DrawVertex& v : quad) v.r = v.g = v.b = v.a = 255;  // the label's colour is in its texture
  renderer.addQuad(quad, image->texture);
}

}  // namespace engine
