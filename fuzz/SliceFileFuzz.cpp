// Feeds damaged or hostile nine-slice files (a sprite's .slice beside its PNG, which a mod's
// resources folder can replace) to the sprite loader. Besides never crashing: the sprite still
// loads, its borders fit its picture, and its sharper pictures rise in density, each with
// borders that fit it too.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/assets/Resources.h"
#include "engine/render/OffscreenView.h"
#include "support/FuzzCheck.h"

namespace {

bool Fits(const engine::Sprite& s) {
  return s.border[0] + s.border[2] <= s.width && s.border[1] + s.border[3] <= s.height && s.pixelsPerUnit > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  // One folder for the run (removed at its end): a 24x16 picture and a sharper one at twice
  // the density.
  struct Folder {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("sharkarena-slice-fuzz-" + std::to_string(::getpid()));
    Folder() {
      std::filesystem::create_directories(dir / "Atlas");
      engine::SavePng((dir / "Atlas/box.png").string(), std::vector<uint8_t>(24 * 16 * 4, 200), 24, 16);
      engine::SavePng((dir / "Atlas/box@2x.png").string(), std::vector<uint8_t>(48 * 32 * 4, 200), 48, 32);
      engine::Resources::SetPackagedFolder(dir.string());
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  };
  static const Folder folder;
  std::ofstream(folder.dir / "Atlas/box.slice", std::ios::binary) << fuzz::Text(data, size);
  engine::Resources::ClearCache();
  auto sprite = engine::Resources::LoadSprite("Atlas/box");
  fuzz::Check(sprite != nullptr, "a picture with any slicing loads");
  fuzz::Check(Fits(*sprite), "the borders fit the picture");
  float density = sprite->pixelsPerUnit;
  for (const auto& sharper : sprite->sharper) {
    fuzz::Check(sharper && (sharper->texture || sharper->load) && Fits(*sharper), "a sharper picture's borders fit it");
    fuzz::Check(sharper->pixelsPerUnit > density, "sharper pictures rise in density");
    density = sharper->pixelsPerUnit;
  }
  return 0;
}
