// The cost of mixing a frame of music: five looping stereo layers (a whole song's worth, one
// more than a match plays), and what it allocates. Steady state must allocate nothing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/HeadlessHost.h"

namespace {

constexpr int kLayers = 5;
constexpr size_t kFrameSamples = 735;  // one frame of 1/60 s at 44.1 kHz

std::shared_ptr<const engine::AudioClip> NoiseClip(uint32_t seed) {
  std::vector<float> data(static_cast<size_t>(engine::AudioClip::kFrequency) * 10 * 2);
  uint32_t x = seed;
  for (float& s : data) {
    x = x * 1664525u + 1013904223u;
    s = static_cast<float>(x >> 8) / 16777216.0f - 0.5f;
  }
  return std::make_shared<const engine::AudioClip>("layer", std::move(data));
}

// Five layers started at different points, so a wrap falls inside some frames.
void StartLayers(engine::Engine& engine) {
  for (int i = 0; i < kLayers; ++i) {
    auto* source = engine.scene().createGameObject("layer")->addComponent<engine::AudioSource>();
    source->clip = NoiseClip(static_cast<uint32_t>(i + 1));
    source->loop = true;
    source->volume = 0.8f;
    source->setTimeSamples(i * 12345);
    source->Play();
  }
}

void ReportAllocations(benchmark::State& state, uint64_t before, int64_t frames) {
  state.counters["allocs_per_frame"] = benchmark::Counter(
      static_cast<double>(AllocationCounter::count() - before) / static_cast<double>(frames));
}

// The mixing itself: what the device's audio thread or a game-clock frame pays.
void BM_MixFrameOfFiveLayers(benchmark::State& state) {
  engine::Engine engine;
  engine::AudioMixer mixer(engine, std::make_unique<engine::NullAudioOutput>());
  StartLayers(engine);
  for (int i = 0; i < 10; ++i) engine.frame(engine::HeadlessHost::kFrameSeconds);
  std::vector<float> out(kFrameSamples * 2);
  const uint64_t before = AllocationCounter::count();
  int64_t frames = 0;
  for (auto _ : state) {
    mixer.mix(out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    ++frames;
  }
  ReportAllocations(state, before, frames);
  state.SetItemsProcessed(frames * static_cast<int64_t>(kFrameSamples));
}
BENCHMARK(BM_MixFrameOfFiveLayers);

// A whole loop frame with the mixer on the null output: exchanges, load polling and the frame's
// rendering on top of the empty frame (compare BM_EmptyFrame).
void BM_LoopFrameWithFiveLayers(benchmark::State& state) {
  engine::Engine engine;
  engine::AudioMixer mixer(engine, std::make_unique<engine::NullAudioOutput>());
  StartLayers(engine);
  for (int i = 0; i < 10; ++i) engine.frame(engine::HeadlessHost::kFrameSeconds);
  const uint64_t before = AllocationCounter::count();
  int64_t frames = 0;
  for (auto _ : state) {
    engine.frame(engine::HeadlessHost::kFrameSeconds);
    ++frames;
  }
  ReportAllocations(state, before, frames);
}
BENCHMARK(BM_LoopFrameWithFiveLayers);

}  // namespace
