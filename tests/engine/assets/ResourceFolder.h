#pragma once
// A temporary resources folder for tests: files written into it are what the engine loads,
// and nothing of the packaged game's assets can stand in for a missing one.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/assets/Resources.h"
#include "support/TestHost.h"

namespace test {

class ResourceFolder {
 public:
  ResourceFolder() { engine::Resources::SetPackagedFolder(dir_.str()); }
  // Back to the application's own folder, for the next test in this process.
  ~ResourceFolder() { engine::Resources::SetPackagedFolder(""); }
  ResourceFolder(const ResourceFolder&) = delete;
  ResourceFolder& operator=(const ResourceFolder&) = delete;

  /// Writes `relativeFile` (a path with extension) and returns its full path.
  std::string write(std::string_view relativeFile, std::string_view content) {
    std::filesystem::path file = dir_.path() / relativeFile;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
  }

  /// A 2x1 RGBA image (an opaque red and a half-transparent blue pixel) at `relativeFile`.
  std::string writePng(std::string_view relativeFile) {
    static constexpr uint8_t kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                       0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
                                       0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
                                       0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
                                       0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03, 0x7e, 0x77, 0xe9, 0x7f, 0x97, 0x00,
                                       0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return write(relativeFile, std::string_view(reinterpret_cast<const char*>(kPng), sizeof kPng));
  }

  [[nodiscard]] std::string str() const { return dir_.str(); }

 private:
  TempDir dir_;
};

}  // namespace test
