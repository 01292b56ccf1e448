// Feeds arbitrary label text to the rich-text reader (labels carry texts from the language table
// and the player's own nick name). Besides never crashing: without tags the runs give the text
// back unchanged; with tags the runs never hold more than the text did, no run is empty, and two
// neighbouring runs always differ in style.
#include <string>
#include <vector>

#include "engine/render/RichText.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const engine::TextRun base{"", 0x112233ff, false, 24};
  std::vector<engine::TextRun> runs;

  engine::ParseRichText(text, false, base, runs);
  fuzz::Check(runs.size() == (text.empty() ? 0u : 1u), "plain text is one run");
  fuzz::Check(runs.empty() || runs[0].text == text, "plain text stays as it is");

  engine::ParseRichText(text, true, base, runs);
  size_t total = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const engine::TextRun& run = runs[i];
    fuzz::Check(!run.text.empty(), "no run is empty");
    fuzz::Check(run.size > 0, "every run has a size");
    fuzz::Check(!run.bold || text.find("<b>") != std::string_view::npos, "bold needs a <b> tag");
    if (i > 0) {
      const engine::TextRun& prev = runs[i - 1];
      fuzz::Check(prev.rgba != run.rgba || prev.bold != run.bold || prev.size != run.size,
                  "neighbouring runs of one style are merged");
    }
    total += run.text.size();
  }
  fuzz::Check(total <= text.size(), "tags only ever remove text");
  return 0;
}
