#pragma once
// Inside engine/ only: the window host's, the window renderer's and the sound card's view of SDL2.
#include <SDL.h>

#include <string>

namespace engine {

// Every SDL2 function the window host, the window renderer and the sound card call, without the
// "SDL_" prefix.
#define SHARK_SDL_FUNCTIONS(X)                                                                          \
  X(SetHint) X(InitSubSystem) X(QuitSubSystem) X(GetError) X(Delay) X(GetPerformanceCounter)            \
  X(GetPerformanceFrequency) X(CreateWindow) X(DestroyWindow) X(GetWindowSize) X(GetWindowFlags)        \
  X(SetWindowFullscreen) X(GetCurrentVideoDriver) X(PollEvent) X(WaitEventTimeout) X(StartTextInput)    \
  X(StopTextInput) X(GameControllerOpen) X(GameControllerClose) X(GameControllerRumble)                 \
  X(GameControllerGetJoystick) X(GameControllerName) X(JoystickInstanceID) X(CreateRenderer)            \
  X(DestroyRenderer) X(GetRendererOutputSize) X(SetRenderDrawBlendMode) X(SetRenderDrawColor)           \
  X(RenderSetClipRect) X(RenderClear) X(RenderGeometryRaw) X(RenderReadPixels) X(RenderPresent)         \
  X(CreateTexture) X(DestroyTexture) X(UpdateTexture) X(SetTextureBlendMode) X(SetTextureScaleMode)     \
  X(OpenAudioDevice) X(CloseAudioDevice) X(PauseAudioDevice) X(GetAudioDeviceStatus)                    \
  X(GetCurrentAudioDriver) X(CreateRGBSurfaceWithFormatFrom) X(SetWindowIcon) X(FreeSurface)  \
  X(GetWindowPosition) X(GetNumVideoDisplays) X(GetDisplayUsableBounds)

/// SDL2's functions, found in the library opened when a window or a sound device is first
/// opened rather than linked: a headless run never loads SDL2 and the display, sound-server and
/// input libraries it pulls in. The browser build links SDL statically and fills the same table
/// with the functions' addresses, so both builds take one path. Called as `sdl->CreateWindow(...)`.
struct SdlLibrary {
#define SHARK_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
  SHARK_SDL_FUNCTIONS(SHARK_SDL_MEMBER)
#undef SHARK_SDL_MEMBER

  static constexpr const char* kSoname = "libSDL2-2.0.so.0";

  /// The process's SDL2, opened by the first call and kept to the end; null when it cannot be,
  /// with `error` saying why (each caller reports it in its own fallback line).
  [[nodiscard]] static const SdlLibrary* Load(std::string& error);
  /// The table, for code that runs only once a window or a device is open, so after a Load that
  /// succeeded.
  [[nodiscard]] static const SdlLibrary& Loaded();
};

}  // namespace engine
