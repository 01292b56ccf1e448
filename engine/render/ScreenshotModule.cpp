/*
 * Waits at the end of each frame for a set time, then draws the scene and UI once into an
 * offscreen view, saves the pixels and asks the engine to quit.
 */
#include "engine/render/ScreenshotModule.h"

#include <fmt/format.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/render/FrameDrawer.h"
#include "engine/render/OffscreenView.h"

namespace engine {

ScreenshotModule::ScreenshotModule(Engine& engine, std::string file, double atSeconds)
    : engine_(engine), file_(std::move(file)), at_(atSeconds) {
  engine_.addModule(this);
}

ScreenshotModule::~ScreenshotModule() { engine_.removeModule(this); }

void ScreenshotModule::endFrame() {
  // A small tolerance: sixty frames of 1/60 s add up to a hair under one second.
  if (taken_ || Time::preciseUnscaledTime() + 1e-6 < at_) return;
  // Set before the drawing, so a failed attempt is not repeated on the next frame.
  taken_ = true;
  int w = Screen::width(), h = Screen::height();
  OffscreenView view(w, h);
  FrameDrawer drawer(view.renderer(), view.text());
  drawer.DrawFrame(engine_.scene(), engine_.eventSystem());
  std::vector<uint8_t> pixels;
  written_ = view.readPixels(pixels) && SavePng(file_, pixels, w, h);
  if (written_) {
    Log::Info(fmt::format("Screenshot: wrote {} ({}x{}) at {:.2f} s", file_, w, h, Time::preciseUnscaledTime()));
  }
  // Asked for after a failure too; written_ tells the two outcomes apart.
  engine_.requestQuit();
}

}  // namespace engine
