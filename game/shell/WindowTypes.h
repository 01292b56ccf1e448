#pragma once
#include <cstdint>

/// The layer canvas a window goes under.
enum class WindowType : int32_t { Normal = 0, Modal = 1, Tips = 2, System = 3 };

/// How a window opens and closes.
enum class OpenAnimType : int32_t { None = 0, Position = 1, Scale = 2, Alpha = 3, ScaleAndAlpha = 4, Custom = 5 };

/// A tag for the current kind of screen.
enum class UIType : int32_t {
  Loading = 0, Ingame = 1, Main = 2, Popup = 3, Revive = 4, Room = 5, Setting = 6, Skin = 7, Waiting = 8, Win = 9,
};
