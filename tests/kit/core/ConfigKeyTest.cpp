// Which SDK keys count as not filled in.
#include <gtest/gtest.h>

#include "kit/core/ConfigKey.h"

namespace {

using Quellio::Lumakit::Core::ConfigKey;

// Runs one table of keys through the static ConfigKey::IsMissingOrPlaceholder, which needs no
// set-up. Near misses mark the border: 12345 counts as a placeholder while 12346 and 1234567x do
// not, and a lone k passes, so shortness by itself rejects nothing.
TEST(ConfigKeyTest, BlankAndSampleKeysArePlaceholdersAndRealOnesAreNot) {
  const struct {
    const char* key;
    bool placeholder;
  } cases[] = {
      {"", true},          {" \t", true},          {"12345", true},         {"0123456789", true},
      {"xxxxxxxx", true},  {"0000", true},         {"YOUR_APP_KEY", true},  {"<your key here>", true},
      {"ChangeMe", true},  {"app-key", true},      {"TODO", true},          {"---", true},
      {"sa-med-4d71b09c2e58", false}, {"1234567x", false}, {"12346", false}, {"k", false},
      {"a1b2c3d4e5f6", false},        {"test-7f3c9e21", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ConfigKey::IsMissingOrPlaceholder(c.key), c.placeholder) << '"' << c.key << '"';
}

}  // namespace
