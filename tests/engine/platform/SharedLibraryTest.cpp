#include "engine/platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SharedLibrary, AMissingLibraryOrFunctionIsRefusedWithTheReason) {
  std::string error;
  engine::SharedLibrary missing;
  EXPECT_FALSE(missing.open("libsharkarena-none.so.1", error));
  EXPECT_NE(error.find("libsharkarena-none.so.1: cannot open shared object file"), std::string::npos)
      << error;

  engine::SharedLibrary maths;
  ASSERT_TRUE(maths.open("libm.so.6", error)) << error;
  double (*cosine)(double) = nullptr;
  ASSERT_TRUE(maths.resolve(cosine, "cos", error)) << error;
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  // A library older than the one the game was built against lacks a function: its table is
  // refused, naming the function.
  void (*absent)() = nullptr;
  EXPECT_FALSE(maths.resolve(absent, "curl_easy_init", error));
  EXPECT_EQ(error, "libm.so.6 has no function curl_easy_init");
}

}  // namespace
