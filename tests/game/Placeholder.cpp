/*
 * A single always-passing test that exercises no game code.
 */
#include <gtest/gtest.h>
TEST(Placeholder, Game) { SUCCEED(); }
