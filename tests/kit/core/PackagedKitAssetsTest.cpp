// The kit's packaged resources: the switches text and the attribution settings load cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "kit/attribution/AttributionService.h"
#include "kit/core/ConfigurationService.h"
#include "kit/core/KitTypes.h"
#include "kit/core/ServiceConfigurations.h"
#include "support/TestHost.h"

namespace kit_test {

namespace {
namespace Core = Quellio::Lumakit::Core;
}

// Loads the resources packaged with the kit by the same calls the kit uses and checks that they
// are usable as they stand. The switches text goes through ServiceConfigurations::Parse and must
// leave the three packages on without a problem. The attribution asset goes through
// ConfigurationService and must give a key and an identifier without writing a log line.
TEST(KitPackagedAssetsTest, TheSwitchesTextIsValidAndSwitchesEveryPackageOn) {
  engine::Resources::SetPackagedFolder("");
  auto text = engine::Resources::LoadText(Core::ServiceConfigurations::kResourceName);
  ASSERT_NE(text, nullptr);
  std::vector<std::string> problems;
  Core::ServiceConfigurations switches = Core::ServiceConfigurations::Parse(text->text, problems);
  EXPECT_TRUE(problems.empty());
  for (const char* package : {"QuellioCloud", "QuellioAttributions", "QuellioMediation"}) {
    EXPECT_TRUE(switches.IsEnable(package)) << package;
  }
}

TEST(KitPackagedAssetsTest, TheAttributionSettingsLoadWithAKeyAndAnIdentifier) {
  engine::Resources::SetPackagedFolder("");
  test::TestHost host;
  engine::LogCapture log;
  Core::ConfigurationService configurations;
  // No registry is created in this test, so the kit's types are registered by hand before the
  // lookup.
  Core::RegisterKitTypes();
  auto config = configurations.GetConfiguration<Core::AttributionService, Core::AttributionConfiguration>();
  ASSERT_NE(config, nullptr);
  EXPECT_FALSE(config->devKey.empty());
  EXPECT_FALSE(config->appId.empty());
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace kit_test
