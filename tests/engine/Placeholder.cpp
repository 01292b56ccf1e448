/*
 * Holds one test that passes unconditionally and exercises no engine code.
 */
#include <gtest/gtest.h>
TEST(Placeholder, Engine) { SUCCEED(); }
