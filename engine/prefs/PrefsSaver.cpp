#include "engine/prefs/PrefsSaver.h"

#include "engine/prefs/Preferences.h"

namespace engine {

PrefsSaver::PrefsSaver(Engine& engine) : engine_(engine) { engine_.addModule(this); }

PrefsSaver::~PrefsSaver() { engine_.removeModule(this); }

void PrefsSaver::endFrame() {
  // A failed save is not retried every frame (a full disk would be written at 60 Hz); the next
  // change or Close tries again.
  uint64_t revision = Preferences::Revision();
  if (revision == attemptedRevision_) return;
  attemptedRevision_ = revision;
  Preferences::Save();
}

}  // namespace engine
