#include "engine/render/FontFiles.h"

#include <filesystem>
#include <initializer_list>

namespace engine {

namespace {
std::string FirstExisting(std::initializer_list<const char*> paths) {
  std::error_code ec;
  for (const char* p : paths) {
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

#ifdef __EMSCRIPTEN__
// Where the page's data package puts the Latin stand-ins of DejaVu Sans and its bold face.
constexpr const char* kWebStandIns[] = {"/fonts/DejaVuSans-Latin.ttf", "/fonts/DejaVuSans-Bold-Latin.ttf"};
#else
void AddFirstExisting(std::vector<std::string>& to, std::initializer_list<const char*> paths) {
  if (std::string found = FirstExisting(paths); !found.empty()) to.push_back(std::move(found));
}
#endif
}  // namespace

FontFiles FontFiles::Find() {
  FontFiles f;
  f.regular = FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
                             "/usr/local/share/fonts/DejaVuSans.ttf"});
  f.bold = FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                          "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf", "/usr/local/share/fonts/DejaVuSans-Bold.ttf"});
#ifdef __EMSCRIPTEN__
  // The page packs the Latin letters of the two DejaVu faces (80 KB compressed instead of
  // 740) and fetches the whole faces from fonts/ once it runs: its main screen then shows as
  // soon as the code is in, and a name in any other script draws right a few seconds later.
  if (f.regular.empty()) {
    f.regularStandIn = FirstExisting({kWebStandIns[0]});
    f.boldStandIn = FirstExisting({kWebStandIns[1]});
    if (!f.regularStandIn.empty()) f.regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!f.boldStandIn.empty()) f.bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  }
  // The fallbacks are served beside the page and each fetched the first time a label needs it:
  // Devanagari (70 KB compressed), CJK (5 MB) and colour emoji (10 MB), which most players
  // never need.
  f.fetched.push_back({"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf",
                       {{0x0900, 0x097F}, {0x1CD0, 0x1CFF}, {0xA8E0, 0xA8FF}}});
  f.fetched.push_back({"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                       {{0x2E80, 0x9FFF}, {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFFEF},
                        {0x20000, 0x2FFFF}}});
  f.fetched.push_back({"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
                       {{0x2300, 0x23FF}, {0x2600, 0x27BF}, {0x2B00, 0x2BFF}, {0x1F000, 0x1FAFF}}});
#else
  // fonts-lohit-deva, fonts-noto-core, fonts-freefont-ttf.
  AddFirstExisting(f.fallbacks, {"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf",
                                 "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
                                 "/usr/share/fonts/truetype/freefont/FreeSans.ttf"});
  // fonts-noto-cjk, fonts-wqy-microhei, fonts-wqy-zenhei, fonts-arphic-uming, fonts-droid-fallback.
  AddFirstExisting(f.fallbacks, {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                 "/usr/share/fonts/opentype/noto/NotoSansCJKsc-Regular.otf",
                                 "/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc",
                                 "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                 "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
                                 "/usr/share/fonts/truetype/arphic/uming.ttc",
                                 "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"});
  // fonts-noto-color-emoji: colour bitmaps, scaled to the line.
  AddFirstExisting(f.fallbacks, {"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"});
#endif
  return f;
}

}  // namespace engine
