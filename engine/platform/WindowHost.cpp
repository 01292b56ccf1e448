// The SDL2 window host: the only platform file that talks to SDL's video, events and
// game controllers.
#include "engine/platform/WindowHost.h"
#include "engine/platform/Replay.h"

#include <fmt/format.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/audio/SdlAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameStats.h"
#include "engine/core/Log.h"
#include "engine/net/Network.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Input.h"
#include "engine/platform/PagePhone.h"
#include "engine/platform/PageTextBox.h"
#include "engine/platform/Screen.h"
#include "engine/platform/WindowActivity.h"
#include "engine/platform/WindowPlacement.h"
#include "engine/platform/SdlLibrary.h"
#include "engine/render/FrameDrawer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextCache.h"
#include "engine/render/WindowRenderBackend.h"

namespace engine {

namespace {

KeyCode ToKeyCode(SDL_Keycode k) {
  switch (k) {
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_DOWN: return KeyCode::Down;
    case SDLK_w: return KeyCode::W;
    case SDLK_a: return KeyCode::A;
    case SDLK_s: return KeyCode::S;
    case SDLK_d: return KeyCode::D;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;  // a phone's back button
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_F11: return KeyCode::F11;
    case SDLK_p: return KeyCode::P;
    case SDLK_PAUSE: return KeyCode::Pause;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return KeyCode::Shift;
    default: return KeyCode::None;
  }
}

KeyCode DpadKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return KeyCode::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return KeyCode::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return KeyCode::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return KeyCode::Down;
    case SDL_CONTROLLER_BUTTON_A: return KeyCode::Return;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::Escape;
    case SDL_CONTROLLER_BUTTON_START: return KeyCode::Pause;
    default: return KeyCode::None;
  }
}

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the system's D-Bus library, which SDL's video start-up loads, keeps one
// buffer it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

bool WindowHost::DisplayNamed() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  return EnvSet("SDL_VIDEODRIVER") || EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

struct WindowHost::Impl final : FrameModule {
  explicit Impl(Engine& e) : engine(e) {}
  ~Impl() override;

  /// False with `error` set when there is no window to be had.
  bool open(const Config& config, std::string& error);
  void beginFrame() override;
  void endFrame() override;
  void handle(const SDL_Event& e);
  void windowEvent(const SDL_WindowEvent& e);
  void updateSizes();
  void activityEvent(WindowActivity::Event e);
  void toggleFullscreen();
  void setIcon(const std::string& resource);
  /// The saved placement fitted to the displays there are now; null for none.
  std::optional<WindowPlacement> restorablePlacement() const;
  void savePlacement() const;
  void addPad(int deviceIndex);
  void removePad(SDL_JoystickID instance);

  Engine& engine;
  const SdlLibrary* sdl = nullptr;  // loaded by open()
  SDL_Window* window = nullptr;
  bool padsStarted = false;
  std::unique_ptr<WindowRenderBackend> backend;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<TextCache> text;
  std::unique_ptr<FrameDrawer> drawer;
  SdlAudioOutput* audio = nullptr;
  InputMapper mapper;
  std::vector<SDL_GameController*> pads;
  WindowActivity activity;
  PageTextBox pageText;  // the page's text box over the name field (browser builds)
  PagePhone pagePhone;   // its safe insets and wake lock (browser builds)
  bool typing = false;
  std::string placementFile;
  WindowPlacement::Rect windowedRect;  // the last size and position out of fullscreen
  uint64_t vibrations = 0;  // Haptics::count() already turned into rumbles
  FrameStats stats;
  bool showStats = false;   // F3
  Uint64 drawTicks = 0;     // the last frame's drawing
  int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
#ifdef __EMSCRIPTEN__
  static void BrowserFrame(void* impl);
  static EM_BOOL VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void* impl);
  void browserFrame();
  /// Replaying: the recorded frames that are due by `now` (ms), at the recorded pace. False
  /// once the recording has no more.
  bool replayFrames(double now);
  int64_t maxFrames = -1;
  int64_t frames = 0;
  double lastFrameAt = 0;  // ms; 0 after a pause, whose time is not a frame
  double replayDueAt = 0;  // ms: when the next recorded frame is due; 0 after a pause
  LoopEnded ended;
#endif
};

bool WindowHost::Impl::open(const Config& config, std::string& error) {
  sdl = SdlLibrary::Load(error);
  if (!sdl) return false;
  // Only the display systems the environment names: left to itself, SDL falls back to its
  // offscreen driver when none answers and "opens" a window nobody can see.
  if (!EnvSet("SDL_VIDEODRIVER")) {
    std::string drivers = EnvSet("DISPLAY") ? "x11" : "";
    if (EnvSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (!drivers.empty()) sdl->SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  // SDL's own handlers turn Ctrl+C and SIGTERM into SDL_QUIT, which also wakes the wait while
  // minimised: the window quits through the same path whichever way it is asked to.
  if (sdl->InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = fmt::format("SDL video does not start: {}", sdl->GetError());
    return false;
  }
  placementFile = config.placementFile;
  std::optional<WindowPlacement> placed = restorablePlacement();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (placed && placed->fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = placed ? sdl->CreateWindow(config.title.c_str(), placed->rect.x, placed->rect.y, placed->rect.width,
                                      placed->rect.height, flags)
                  : sdl->CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      config.width, config.height, flags);
  if (!window) {
    error = fmt::format("cannot create the window: {}", sdl->GetError());
    return false;
  }
  if (placed) {
    windowedRect = placed->rect;
  } else {
    windowedRect.width = config.width;
    windowedRect.height = config.height;
    sdl->GetWindowPosition(window, &windowedRect.x, &windowedRect.y);
  }
  if (!config.icon.empty()) setIcon(config.icon);
  // The loop paces itself to 60 fps; waiting for vsync as well would tie the rate to the
  // display's refresh instead.
  backend = std::make_unique<WindowRenderBackend>(window, false);
  if (!backend->valid()) {
    error = "no renderer for the window";
    return false;
  }
  renderer = std::make_unique<Renderer>(*backend);
  text = std::make_unique<TextCache>(*backend);
  drawer = std::make_unique<FrameDrawer>(*renderer, *text);

  if (sdl->InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    padsStarted = true;  // pads already plugged in arrive as "added" events
  } else {
    Log::Warning(fmt::format("No gamepads: SDL game controllers do not start: {}", sdl->GetError()));
  }
  sdl->StopTextInput();  // on while an input field has focus
  vibrations = Haptics::count();
  updateSizes();
  Log::Info(fmt::format("Window {}x{} (drawable {}x{}, {})", windowWidth, windowHeight, drawableWidth,
                        drawableHeight, sdl->GetCurrentVideoDriver()));
  engine.addModule(this);
  return true;
}

WindowHost::Impl::~Impl() {
  engine.removeModule(this);
  if (window) savePlacement();
  for (SDL_GameController* pad : pads) sdl->GameControllerClose(pad);
  drawer.reset();
  text.reset();
  renderer.reset();
  backend.reset();  // the renderer goes before its window
  if (window) sdl->DestroyWindow(window);
  if (padsStarted) sdl->QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  // Video stays initialised: quitting it unloads the X11 libraries, and their one-time
  // allocations then read as leaks of an unknown module that no leak-checker suppression can
  // name. The window is gone; the process ends soon after.
}

std::optional<WindowPlacement> WindowHost::Impl::restorablePlacement() const {
#ifdef __EMSCRIPTEN__
  return std::nullopt;  // the page's canvas fills the page
#else
  if (placementFile.empty()) return std::nullopt;
  std::optional<WindowPlacement> saved = WindowPlacement::Load(placementFile);
  if (!saved) return std::nullopt;
  std::vector<WindowPlacement::Rect> displays;
  const int count = sdl->GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    if (sdl->GetDisplayUsableBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
  }
  if (displays.empty()) return std::nullopt;  // nowhere to check it against: the default
  return saved->FitTo(displays);
#endif
}

void WindowHost::Impl::savePlacement() const {
#ifndef __EMSCRIPTEN__
  if (placementFile.empty()) return;
  WindowPlacement p;
  p.rect = windowedRect;
  p.fullscreen = (sdl->GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  p.Save(placementFile);
#endif
}

void WindowHost::Impl::updateSizes() {
  int ww = 0, wh = 0;
  sdl->GetWindowSize(window, &ww, &wh);
  int dw = backend->width(), dh = backend->height();
  if (ww == windowWidth && wh == windowHeight && dw == drawableWidth && dh == drawableHeight) return;
  windowWidth = ww;
  windowHeight = wh;
  if ((sdl->GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) == 0) {
    windowedRect.width = ww;
    windowedRect.height = wh;
  }
  drawableWidth = dw;
  drawableHeight = dh;
  mapper.setViewport(ww, wh, dw, dh);
  Screen::SetSize(dw, dh);
}

void WindowHost::Impl::beginFrame() {
  SDL_Event e;
  while (sdl->PollEvent(&e)) handle(e);
  updateSizes();
  pagePhone.update(engine);
  pageText.update(engine.eventSystem());
  bool wantsText = engine.eventSystem().focused() != nullptr;
  if (wantsText != typing) {
    typing = wantsText;
    if (typing) sdl->StartTextInput();
    else sdl->StopTextInput();
  }
  mapper.feedJoysticks(typing);
  if (Haptics::count() != vibrations) {
    vibrations = Haptics::count();
    // The game's vibrations, felt on the pads (a phone's short buzz is about this long).
    for (SDL_GameController* pad : pads) sdl->GameControllerRumble(pad, 0x6000, 0xc000, 150);
  }
}

void WindowHost::Impl::endFrame() {
  drawTicks = 0;
  if (activity.unseen()) return;
  const Uint64 start = sdl->GetPerformanceCounter();
  drawer->DrawFrame(engine.scene(), engine.eventSystem());
  drawTicks = sdl->GetPerformanceCounter() - start;
}

void WindowHost::Impl::handle(const SDL_Event& e) {
  using Kind = HostInputEvent::Kind;
  HostInputEvent in;
  switch (e.type) {
    case SDL_QUIT: engine.requestQuit(); return;
    case SDL_WINDOWEVENT: windowEvent(e.window); return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches also arrive as mouse events; the finger events below carry them.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      in.kind = e.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp;
      in.x = static_cast<float>(e.button.x);
      in.y = static_cast<float>(e.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      in.kind = Kind::MouseMove;
      in.x = static_cast<float>(e.motion.x);
      in.y = static_cast<float>(e.motion.y);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      in.kind = e.type == SDL_FINGERDOWN ? Kind::FingerDown : e.type == SDL_FINGERUP ? Kind::FingerUp : Kind::FingerMove;
      in.x = e.tfinger.x;
      in.y = e.tfinger.y;
      in.finger = static_cast<int64_t>(e.tfinger.fingerId);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      in.kind = Kind::Key;
      in.key = ToKeyCode(e.key.keysym.sym);
      in.down = e.type == SDL_KEYDOWN;
      in.repeat = e.key.repeat != 0;
      if (e.key.keysym.sym == SDLK_F3) {
        // The frame-time overlay is the window's own: the game never sees the key.
        if (in.down && !in.repeat) {
          showStats = !showStats;
          drawer->setStats(showStats ? &stats : nullptr);
        }
        return;
      }
      if (in.key == KeyCode::None) return;
      if (in.key == KeyCode::F11 && in.down && !in.repeat) toggleFullscreen();
      break;
    case SDL_TEXTINPUT:
      in.kind = Kind::Text;
      in.text = e.text.text;
      break;
    case SDL_CONTROLLERDEVICEADDED: addPad(e.cdevice.which); return;
    case SDL_CONTROLLERDEVICEREMOVED: removePad(e.cdevice.which); return;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
      in.kind = Kind::PadAxis;
      in.axis = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1;
      in.value = static_cast<float>(e.caxis.value) / 32767.0f;
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      in.kind = Kind::Key;
      in.key = DpadKey(e.cbutton.button);
      in.down = e.type == SDL_CONTROLLERBUTTONDOWN;
      if (in.key == KeyCode::None) return;
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (audio && e.adevice.iscapture == 0) audio->deviceRemoved(e.adevice.which);
      return;
    default: return;
  }
  mapper.handle(in);
}

void WindowHost::Impl::windowEvent(const SDL_WindowEvent& e) {
  using Event = WindowActivity::Event;
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: activityEvent(Event::FocusGained); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: activityEvent(Event::FocusLost); break;
#ifdef __EMSCRIPTEN__
    // The page's tab going out of sight and coming back.
    case SDL_WINDOWEVENT_HIDDEN: activityEvent(Event::Hidden); break;
    case SDL_WINDOWEVENT_SHOWN: activityEvent(Event::Shown); break;
#endif
    case SDL_WINDOWEVENT_MINIMIZED: activityEvent(Event::Minimised); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: updateSizes(); break;  // before the next mouse event is mapped
    case SDL_WINDOWEVENT_MOVED:
      if ((sdl->GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) == 0) {
        windowedRect.x = e.data1;
        windowedRect.y = e.data2;
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: activityEvent(Event::Restored); break;
    default: break;
  }
}

void WindowHost::Impl::activityEvent(WindowActivity::Event e) {
  activity.handle(e);
  if (!activity.runsFrames()) mapper.releaseAll();  // the key-ups will go to another window
}

void WindowHost::Impl::toggleFullscreen() {
  bool full = (sdl->GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (sdl->SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    Log::Warning(fmt::format("Cannot switch fullscreen: {}", sdl->GetError()));
  }
}

void WindowHost::Impl::addPad(int deviceIndex) {
  SDL_GameController* pad = sdl->GameControllerOpen(deviceIndex);
  if (!pad) {
    Log::Warning(fmt::format("Cannot open gamepad {}: {}", deviceIndex, sdl->GetError()));
    return;
  }
  SDL_JoystickID id = sdl->JoystickInstanceID(sdl->GameControllerGetJoystick(pad));
  for (SDL_GameController* p : pads) {
    if (sdl->JoystickInstanceID(sdl->GameControllerGetJoystick(p)) == id) {
      // Already open (added at start-up and again by an event): drop the extra reference.
      sdl->GameControllerClose(pad);
      return;
    }
  }
  pads.push_back(pad);
  const char* name = sdl->GameControllerName(pad);
  Log::Info(fmt::format("Gamepad connected: {}", name ? name : "unnamed"));
}

void WindowHost::Impl::removePad(SDL_JoystickID instance) {
  auto it = std::find_if(pads.begin(), pads.end(), [this, instance](SDL_GameController* p) {
    return sdl->JoystickInstanceID(sdl->GameControllerGetJoystick(p)) == instance;
  });
  if (it == pads.end()) return;
  sdl->GameControllerClose(*it);
  pads.erase(it);
  Log::Info("Gamepad disconnected");
  HostInputEvent rest;
  rest.kind = HostInputEvent::Kind::PadRemoved;
  mapper.handle(rest);
}

void WindowHost::Impl::setIcon(const std::string& resource) {
  auto texture = Resources::LoadTexture(resource);
  if (!texture || texture->empty()) {
    Log::Warning("The window has no icon: no picture " + resource);
    return;
  }
  // SDL reads the pixels while it sets the icon; the surface is only a view of the texture's.
  SDL_Surface* surface = sdl->CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(texture->pixels.data()), texture->width,
                                                             texture->height, 32, texture->width * 4,
                                                             SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    Log::Warning(fmt::format("The window has no icon: {}", sdl->GetError()));
    return;
  }
  sdl->SetWindowIcon(window, surface);
  sdl->FreeSurface(surface);
}

WindowHost::WindowHost(Engine& engine, const Config& config) : impl_(std::make_unique<Impl>(engine)) {
  if (!impl_->open(config, error_)) impl_.reset();
}

WindowHost::~WindowHost() = default;

bool WindowHost::ok() const noexcept { return impl_ != nullptr; }

void WindowHost::setAudioOutput(SdlAudioOutput* output) noexcept {
  if (impl_) impl_->audio = output;
}

void WindowHost::sizes(int& windowWidth, int& windowHeight, int& drawableWidth, int& drawableHeight) const {
  windowWidth = impl_ ? impl_->windowWidth : 0;
  windowHeight = impl_ ? impl_->windowHeight : 0;
  drawableWidth = impl_ ? impl_->drawableWidth : 0;
  drawableHeight = impl_ ? impl_->drawableHeight : 0;
}

#ifndef __EMSCRIPTEN__
int64_t WindowHost::run(int64_t maxFrames) {
  if (!impl_) return 0;
  Impl& w = *impl_;
  Engine& engine = w.engine;
  const SdlLibrary* sdl = w.sdl;
  const double ticksPerSecond = static_cast<double>(sdl->GetPerformanceFrequency());
  const auto frameTicks = static_cast<Uint64>(ticksPerSecond * kFrameSeconds);
  Uint64 last = 0;
  Uint64 deadline = sdl->GetPerformanceCounter();
  int64_t frames = 0;
  while (!engine.quitRequested() && (maxFrames < 0 || frames < maxFrames)) {
    if (!w.activity.runsFrames()) {
      // Minimised or out of focus: sleep until the window comes back (or is closed) instead of
      // running frames, so nothing moves while the player is away.
      SDL_Event e;
      if (sdl->WaitEventTimeout(&e, 500)) w.handle(e);
      // Still on the screen behind another window: keep the picture (and its "Paused") whole.
      if (!w.activity.unseen() && !w.activity.runsFrames()) w.endFrame();
      last = 0;  // the time away is not a frame
      deadline = sdl->GetPerformanceCounter();
      continue;
    }
    Uint64 now = sdl->GetPerformanceCounter();
    double dt = last == 0 ? kFrameSeconds : static_cast<double>(now - last) / ticksPerSecond;
    last = now;
    Uint64 paceTicks = frameTicks;
    if (Replay::playing()) {
      // At the recorded pace: each frame takes the recorded run's time step, and the wait
      // after it as long.
      const std::optional<Replay::Step> step = Replay::NextStep();
      if (!step) break;
      engine.frame(step->dt, step->frames);
      paceTicks = static_cast<Uint64>(ticksPerSecond * step->dt);
    } else {
      engine.frame(std::min(dt, kMaxFrameSeconds));
    }
    ++frames;
    const Uint64 work = sdl->GetPerformanceCounter() - now;
    w.stats.add(dt, static_cast<double>(work) / ticksPerSecond,
                static_cast<double>(work - std::min(work, w.drawTicks)) / ticksPerSecond);

    deadline += paceTicks;
    now = sdl->GetPerformanceCounter();
    if (now < deadline) {
      sdl->Delay(static_cast<Uint32>(static_cast<double>(deadline - now) * 1000.0 / ticksPerSecond));
    } else if (now - deadline > frameTicks) {
      deadline = now;  // far behind (a slow frame): start counting again instead of racing to catch up
    }
  }
  return frames;
}

#else

void WindowHost::start(int64_t maxFrames, LoopEnded ended) {
  if (!impl_) {
    ended(0, nullptr);
    return;
  }
  Impl& w = *impl_;
  w.maxFrames = maxFrames;
  w.frames = 0;
  w.lastFrameAt = 0;
  w.ended = std::move(ended);
  emscripten_set_main_loop_arg(Impl::BrowserFrame, &w, 0, false);
  // SDL hears of the tab's visibility too, but only as an event for the next frame, which a
  // hidden tab's animation frames never bring: the loop's timing changes here, at once.
  emscripten_set_visibilitychange_callback(&w, false, Impl::VisibilityChanged);
  EmscriptenVisibilityChangeEvent state;
  if (emscripten_get_visibility_status(&state) == EMSCRIPTEN_RESULT_SUCCESS) Impl::VisibilityChanged(0, &state, &w);
}

void WindowHost::Impl::BrowserFrame(void* impl) {
  auto& w = *static_cast<Impl*>(impl);
  try {
    w.browserFrame();
  } catch (...) {
    // As natively, an exception out of a frame ends the run; it goes to the one who started it.
    emscripten_cancel_main_loop();
    LoopEnded done = std::move(w.ended);
    done(w.frames, std::current_exception());
  }
}

EM_BOOL WindowHost::Impl::VisibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (e->hidden) emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 250);
  else emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
  return EM_FALSE;  // SDL's own handler still hears it
}

void WindowHost::Impl::browserFrame() {
  if (engine.quitRequested() || (maxFrames >= 0 && frames >= maxFrames)) {
    emscripten_cancel_main_loop();
    emscripten_set_visibilitychange_callback(nullptr, false, nullptr);
    // The callback may destroy this host: nothing of it is touched after the call.
    LoopEnded done = std::move(ended);
    done(frames, nullptr);
    return;
  }
  if (!activity.runsFrames()) {
    // Out of sight or out of focus: only the events, until the player is back.
    SDL_Event e;
    while (sdl->PollEvent(&e)) handle(e);
    lastFrameAt = 0;
    replayDueAt = 0;
    return;
  }
  const double now = emscripten_get_now();
  if (Replay::playing()) {
    if (replayFrames(now)) return;
    emscripten_cancel_main_loop();
    emscripten_set_visibilitychange_callback(nullptr, false, nullptr);
    LoopEnded done = std::move(ended);
    done(frames, nullptr);
    return;
  }
  const double dt = lastFrameAt == 0 ? kFrameSeconds : (now - lastFrameAt) / 1000.0;
  lastFrameAt = now;
  engine.frame(std::min(dt, kMaxFrameSeconds));
  ++frames;
  const double work = emscripten_get_now() - now;
  const double drawMs = static_cast<double>(drawTicks) * 1000.0 / static_cast<double>(sdl->GetPerformanceFrequency());
  stats.add(dt, work / 1000.0, std::max(0.0, work - drawMs) / 1000.0);
  // Each frame's script time, kept in a ring on the page for the browser tests' figures.
  EM_ASM({
    var ring = Module.frameWork || (Module.frameWork = {ms: new Float64Array(4096), count: 0});
    ring.ms[ring.count++ % ring.ms.length] = $0;
  }, work);
}

bool WindowHost::Impl::replayFrames(double now) {
  // The display's frames rarely fall on the recorded ones: a recorded frame runs once its time
  // has come, give or take a quarter of a display frame, and a display frame catches up on a
  // few when the recorded run ran faster than this display; further behind (a slow frame, the
  // tab away), the schedule starts again from now rather than racing.
  constexpr double kEarlyMs = 4, kBehindMs = 250;
  constexpr int kMostPerCallback = 4;
  if (replayDueAt == 0 || now - replayDueAt > kBehindMs) replayDueAt = now;
  Network* network = Network::Current();
  for (int i = 0; i < kMostPerCallback && now >= replayDueAt - kEarlyMs; ++i) {
    const std::optional<Replay::Step> step = Replay::NextStep();
    if (!step) return false;
    // The recording finished a download on this frame: the frame waits for it, as the page
    // cannot wait inside it.
    if (network && !network->replayFrameReady()) {
      replayDueAt = now;
      return true;
    }
    if (maxFrames >= 0 && frames >= maxFrames) return true;
    const double started = emscripten_get_now();
    engine.frame(step->dt, step->frames);
    ++frames;
    replayDueAt += step->dt * 1000.0;
    const double work = emscripten_get_now() - started;
    const double drawMs = static_cast<double>(drawTicks) * 1000.0 / static_cast<double>(sdl->GetPerformanceFrequency());
    stats.add(step->dt, work / 1000.0, std::max(0.0, work - drawMs) / 1000.0);
  }
  return true;
}

#endif

}  // namespace engine
