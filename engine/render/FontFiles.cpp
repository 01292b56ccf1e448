/*
 * Fills each font role by walking a fixed list of paths in order and keeping the first regular
 * file. The three searches are independent, so one role can be found while another stays empty.
 */
#include "engine/render/FontFiles.h"

#include <filesystem>
#include <initializer_list>

namespace engine {

namespace {
std::string FirstExisting(std::initializer_list<const char*> paths) {
  // Passing an error code keeps is_regular_file from throwing; a path that is missing or cannot be
  // examined counts as absent and the search moves on.
  std::error_code ec;
  for (const char* p : paths) {
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  // An empty string tells the users of FontFiles that no listed path matched.
  return {};
}
}  // namespace

FontFiles FontFiles::Find() {
  FontFiles f;
  f.regular = FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf",
                             "/usr/local/share/fonts/DejaVuSans.ttf"});
  f.bold = FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                          "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf", "/usr/local/share/fonts/DejaVuSans-Bold.ttf"});
  // fonts-noto-cjk, fonts-wqy-microhei, fonts-wqy-zenhei, fonts-arphic-uming, fonts-droid-fallback.
  f.fallback = FirstExisting({"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                              "/usr/share/fonts/opentype/noto/NotoSansCJKsc-Regular.otf",
                              "/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc",
                              "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                              "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
                              "/usr/share/fonts/truetype/arphic/uming.ttc",
                              "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"});
  return f;
}

}  // namespace engine
