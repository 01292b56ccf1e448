#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Tests assert log texts through LogCapture; the console only needs the serious lines.
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  return RUN_ALL_TESTS();
}
