#pragma once
#include <memory>

/// The AI sharks' settings that come from data: the configuration asset "AISettings" in the
/// resources (a folder given with --resources replaces it), {"config": "AISettings", ...}. Each
/// field's default is the game's own, so a file sets only what it changes; AICtrl reads it at
/// every match's set-up. New levers of the rivals belong here, beside the count.
struct AISettings {
  /// The number of AI sharks in a match. At most one per name of the names table, since every
  /// rival's name is drawn different from the others'.
  int count = 6;

  /// The settings the resources give, checked: a value out of range is reported once and its
  /// default used, and a missing or broken asset gives the defaults.
  [[nodiscard]] static std::shared_ptr<const AISettings> Load();
};
