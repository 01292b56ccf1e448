// Feeds arbitrary bytes to the MP3 decoder, as a damaged or hostile song download would. Besides
// never crashing: a failure says why, and a clip is whole stereo frames of finite samples.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto clip = engine::AudioClip::Decode(std::span<const uint8_t>(data, size), "fuzz", error);
  if (!clip) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!error.empty() || clip->samples() <= 0) std::abort();
  if (clip->data().size() != static_cast<size_t>(clip->samples()) * 2) std::abort();
  for (float s : clip->data()) {
    if (!std::isfinite(s)) std::abort();
  }
  return 0;
}
