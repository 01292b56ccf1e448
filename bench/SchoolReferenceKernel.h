#pragma once
#include <cstdint>
#include <vector>

/// The ordinary school's steering step written plainly on arrays, as the yardstick for the
/// game's own (BoidsManager::ControlBoids): the same neighbour radius, seek and flee with its
/// hysteresis, alignment, speed clamp, turn limit, placement with the planar look rotation and
/// eat tests against the player and the AI sharks, with none of the objects around them.
class SchoolReferenceKernel {
 public:
  // The school's defaults.
  float neighborDistance = 0.8f;
  float maxVelocity = 2;
  float maxRotationDegrees = 2;
  float seekWeight = 0.3f;
  float alignmentWeight = 0.3f;
  float speed = 50;

  /// `count` fish at random spots in a box of half-size `spread` around (cx, cy), heading
  /// right at a small speed.
  SchoolReferenceKernel(int count, float cx, float cy, float spread, uint32_t seed);

  /// One step of `dt` seconds; the shark at (sx, sy), the school's target at (tx, ty), the AI
  /// sharks at `ai` (x, y pairs). Fish within reach of a shark are marked eaten and stop.
  void step(float dt, float sx, float sy, float tx, float ty, const std::vector<float>& ai);

  [[nodiscard]] int size() const noexcept { return static_cast<int>(px_.size()); }
  [[nodiscard]] int eaten() const noexcept;

 private:
  std::vector<float> px_, py_, vx_, vy_;
  std::vector<float> qx_, qy_, qz_, qw_;  // each fish's rotation, as the renderer reads it
  std::vector<uint8_t> flee_, dead_;
};
