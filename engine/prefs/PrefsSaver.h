#pragma once
#include <cstdint>
#include <limits>

#include "engine/core/Engine.h"

namespace engine {

/// Saves Preferences at the end of every frame in which they changed, so a change reaches the
/// disk within a frame and a frame of many changes costs one write. Registers itself with the
/// engine for its lifetime; create it after the engine and destroy it before.
class PrefsSaver final : public FrameModule {
 public:
  explicit PrefsSaver(Engine& engine);
  ~PrefsSaver() override;
  PrefsSaver(const PrefsSaver&) = delete;
  PrefsSaver& operator=(const PrefsSaver&) = delete;

  void endFrame() override;

 private:
  Engine& engine_;
  // Starts at a value no revision has, so changes made before the saver existed are saved too.
  uint64_t attemptedRevision_ = std::numeric_limits<uint64_t>::max();
};

}  // namespace engine
