// Feeds arbitrary label text to the rich-text reader (labels carry texts from the language table
// and the player's own nick name). Besides never crashing: without tags the runs give the text
// back unchanged; with tags the runs never hold more than the text did, no run is empty, and two
// neighbouring runs always differ in style. The same text is then laid out as a label is:
// shaped, ordered for both directions, wrapped, fitted and cut, drawn within its size limits.
#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"
#include "engine/render/RichText.h"
#include "engine/render/TextCache.h"
#include "support/FuzzCheck.h"

namespace {

// Checks each picture the cache makes: its size is the one it reports.
class CheckingBackend : public engine::RenderBackend {
 public:
  [[nodiscard]] int width() const override { return 1280; }
  [[nodiscard]] int height() const override { return 720; }
  [[nodiscard]] engine::BackendTexture createTexture(int w, int h, const uint8_t* rgba) override {
    fuzz::Check(w > 0 && h > 0 && w <= 4096 && h <= 4096 && rgba != nullptr, "a label's picture has a sane size");
    return ++last_;
  }
  void destroyTexture(engine::BackendTexture) override {}
  void beginFrame(engine::Color) override {}
  void drawTriangles(const engine::DrawVertex*, int, const int*, int, engine::BackendTexture,
                     const engine::PixelRect*) override {}
  void endFrame() override {}
  bool readPixels(std::vector<uint8_t>&) override { return false; }

 private:
  engine::BackendTexture last_ = 0;
};

}  // namespace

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

  static CheckingBackend backend;
  static engine::TextCache labels(backend);
  if (labels.hasFont() && text.size() <= 256) {
    engine::TextStyle style;
    style.fontSize = 40;
    style.wrapWidth = 300;
    style.boxWidth = 300;
    style.boxHeight = 60;
    style.minScale = 0.6f;
    style.maxLines = 2;
    const engine::TextImage* image = labels.get(text, style);
    fuzz::Check(!image || image->width <= style.boxWidth || image->cut, "a label wider than its box is cut short");
    const int width = labels.measure(text, 30, false);
    fuzz::Check(width >= 0, "a width is never negative");
    for (const auto& g : labels.seen(text, 30)) fuzz::Check(g.byte < text.size(), "a glyph stands for a character of the text");
    labels.endFrame();
  }
  return 0;
}
