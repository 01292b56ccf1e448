// The package switches text: what each shape of text switches on and off, and what it reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/ServiceConfigurations.h"

namespace kit_test {

namespace {
namespace Core = Quellio::Lumakit::Core;
}

// Feeds texts to ServiceConfigurations::Parse and checks what IsEnable answers and how many
// problems were noted. Parse returns a usable object for every text here: what it cannot read goes
// into the problems list and the package stays on. A package is switched off by an entry with its
// full name, in upper or lower case, and enable set to false; the first entry for a name decides.
TEST(KitServiceConfigurationsTest, EachShapeOfTextSwitchesAndReports) {
  const struct {
    const char* title;
    const char* text;
    bool cloud;      // IsEnable("QuellioCloud")
    bool mediation;  // IsEnable("QuellioMediation")
    // A faulty entry costs one problem and leaves the entries after it in force: the nameless
    // entry and the number 7 report 1 each, yet QuellioMediation behind them is still switched
    // off. Missing or null configs report 0, since having no list is allowed.
    size_t problems;
  } cases[] = {
      {"empty text", "", true, true, 1},
      {"not JSON", "configs: QuellioCloud=off", true, true, 1},
      {"a list, not an object", R"([{"name": "QuellioCloud", "enable": false}])", true, true, 1},
      {"no configs", R"({"other": 1})", true, true, 0},
      {"configs null", R"({"configs": null})", true, true, 0},
      {"configs not a list", R"({"configs": {"name": "QuellioCloud", "enable": false}})", true, true, 1},
      {"cloud off", R"({"configs": [{"name": "QuellioCloud", "enable": false}]})", false, true, 0},
      {"case ignored", R"({"configs": [{"name": "qUELLIOcLOUD", "enable": false}]})", false, true, 0},
      {"explicitly on", R"({"configs": [{"name": "QuellioMediation", "enable": true}]})", true, true, 0},
      {"first entry wins",
       R"({"configs": [{"name": "QuellioCloud", "enable": false}, {"name": "QuellioCloud", "enable": true}]})",
       false, true, 0},
      {"entry without enable stays on", R"({"configs": [{"name": "QuellioCloud"}]})", true, true, 1},
      {"enable as a text", R"({"configs": [{"name": "QuellioCloud", "enable": "false"}]})", true, true, 1},
      {"entry without a name",
       R"({"configs": [{"enable": false}, {"name": "QuellioMediation", "enable": false}]})", true, false, 1},
      {"entry not an object", R"({"configs": [7, {"name": "QuellioMediation", "enable": false}]})", true,
       false, 1},
      {"a name that only starts alike", R"({"configs": [{"name": "QuellioCloudX", "enable": false}]})", true,
       true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Parse reports through this list, so each case starts with an empty one.
    std::vector<std::string> problems;
    Core::ServiceConfigurations switches = Core::ServiceConfigurations::Parse(c.text, problems);
    EXPECT_EQ(switches.IsEnable("QuellioCloud"), c.cloud);
    EXPECT_EQ(switches.IsEnable("QuellioMediation"), c.mediation);
    EXPECT_TRUE(switches.IsEnable("")) << "a service without a package is always on";
    EXPECT_EQ(problems.size(), c.problems);
  }
}

TEST(KitServiceConfigurationsTest, NoListAtAllMeansEverythingIsOn) {
  Core::ServiceConfigurations none;
  EXPECT_FALSE(none.configs.has_value());
  EXPECT_TRUE(none.IsEnable("QuellioCloud"));
}

TEST(KitServiceConfigurationsTest, TheParseProblemSaysWhereTheTextBroke) {
  std::vector<std::string> problems;
  (void)Core::ServiceConfigurations::Parse("{\n  \"configs\": [\n    {\"name\": \"QuellioCloud\",, }\n",
                                           problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("line 3"), std::string::npos) << problems[0];
}

}  // namespace kit_test
