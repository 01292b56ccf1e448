/*
 * Stops the game clock and sound for an open ad and puts them back afterwards. It keeps no state:
 * the caller passes the same three variables to Pause and then to Resume.
 */
#include "kit/mediation/AdGamePause.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "kit/core/Bootstrap.h"
#include "kit/mediation/MediationService.h"

namespace Quellio::Lumakit::Core {

bool AdGamePause::PauseGameSound() {
  const MediationService* service = Bootstrap::GetService<MediationService>();
  // Reading a fresh configuration keeps the default in one place.
  if (!service || !service->configuration) return MediationConfiguration{}.pauseGameSound;
  return service->configuration->pauseGameSound;
}

void AdGamePause::Pause(float& gameTimeScale, bool& soundPause, bool& paused) {
  // A second Pause would save the stopped clock, and Resume would then restore zero.
  if (paused || !PauseGameSound()) return;
  gameTimeScale = engine::Time::timeScale();
  soundPause = engine::AudioListener::pause;
  engine::Time::setTimeScale(0.0f);
  engine::AudioListener::pause = true;
  paused = true;
}

void AdGamePause::Resume(float gameTimeScale, bool soundPause, bool& paused) {
  if (!paused || !PauseGameSound()) return;
  engine::Time::setTimeScale(gameTimeScale);
  engine::AudioListener::pause = soundPause;
  paused = false;
}

}  // namespace Quellio::Lumakit::Core
