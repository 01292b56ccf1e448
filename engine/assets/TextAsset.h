#pragma once
#include <string>

namespace engine {

/// A text file of the resources folder (tables, configuration texts).
struct TextAsset {
  std::string name;  // the file name without extension
  std::string text;
};

}  // namespace engine
