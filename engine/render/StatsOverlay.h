#pragma once
#include <string>

namespace engine {

class FrameStats;
class Renderer;
class TextCache;

/// The frame-time overlay of the window (F3): frames per second, the work per frame at the
/// 50th, 95th and 99th percentile and at most, and the simulation's share of it, in a dark
/// strip at the top left. The figures change four times a second, so the label is rasterised
/// that often rather than every frame.
class StatsOverlay {
 public:
  static constexpr int kRefreshFrames = 15;

  void draw(Renderer& renderer, TextCache& text, const FrameStats& stats);
  /// The line as last shown.
  [[nodiscard]] const std::string& label() const noexcept { return label_; }

 private:
  std::string label_;
  int framesSinceRefresh_ = kRefreshFrames;
};

}  // namespace engine
