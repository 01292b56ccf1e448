// Feeds arbitrary bytes to the replay file reader. Besides never crashing, a file it accepts
// must hold only what a replay can apply (every list index in range, every value in its range)
// and must read back the same after being written out again record by record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/ReplayFile.h"

namespace {

namespace rf = engine::replay_file;

// Rebuilds a file from parsed data: the header's JSON on one line, then each frame's records in
// frame order, then the end record. It indexes the shared lists without checks, so the ranges must
// be verified before it is called.
std::string Rewrite(const engine::ReplayData& d) {
  std::string records;
  // No accepted step is negative, so the first frame never counts as a repeat. Steps 0.02, 0.02,
  // 0.01 pass false, true, false.
  double lastDt = -1;
  for (const engine::ReplayFrame& f : d.frames) {
    rf::PutFrame(records, f.dt, f.dt == lastDt);
    lastDt = f.dt;
    // A count of 1 gets no record, so the second read has to supply it by itself.
    if (f.frames > 1) rf::PutFrameSteps(records, f.frames);
    // Negative means no pause record; 0 and 1 are both written, as false and true.
    if (f.pauseBefore >= 0) rf::PutPause(records, true, f.pauseBefore == 1);
    if (f.pauseDuring >= 0) rf::PutPause(records, false, f.pauseDuring == 1);
    if (f.screenWidth > 0) rf::PutScreen(records, f.screenWidth, f.screenHeight);
    // Each frame owns a slice of the shared list: first 5 with count 2 gives entries 5 and 6.
    for (uint32_t i = 0; i < f.pointerCount; ++i) rf::PutPointer(records, d.pointers[f.firstPointer + i]);
    for (uint32_t i = 0; i < f.keyCount; ++i) rf::PutKey(records, d.keys[f.firstKey + i].first, d.keys[f.firstKey + i].second);
    for (uint32_t i = 0; i < f.textCount; ++i) rf::PutText(records, d.texts[f.firstText + i]);
    if (f.hasFeed) rf::PutFeed(records, f.feed, false);
    for (uint32_t i = 0; i < f.completionCount; ++i) rf::PutCompletion(records, d.completions[f.firstCompletion + i]);
    if (f.audioBefore > 0) rf::PutAudio(records, false, f.audioBefore);
    if (f.audioAfter > 0) rf::PutAudio(records, true, f.audioAfter);
  }
  // The checksum is taken before the call, so it covers the frame records but not the end record.
  rf::PutEnd(records, d.frames.size(), rf::Crc32(records));
  return d.header.dump() + "\n" + records;
}

bool Same(const engine::ReplayData& a, const engine::ReplayData& b) {
  if (a.frames.size() != b.frames.size() || a.pointers.size() != b.pointers.size() || a.keys != b.keys ||
      a.texts != b.texts || a.completions.size() != b.completions.size() || a.header != b.header) {
    return false;
  }
  for (size_t i = 0; i < a.frames.size(); ++i) {
    const engine::ReplayFrame &x = a.frames[i], &y = b.frames[i];
    // Steps are compared exactly, without tolerance. Feeds count only where a frame has one.
    if (x.dt != y.dt || x.frames != y.frames || x.pauseBefore != y.pauseBefore || x.pauseDuring != y.pauseDuring ||
        x.screenWidth != y.screenWidth || x.screenHeight != y.screenHeight || x.hasFeed != y.hasFeed ||
        x.audioBefore != y.audioBefore || x.audioAfter != y.audioAfter ||
        (x.hasFeed && !(x.feed == y.feed)) || x.pointerCount != y.pointerCount || x.completionCount != y.completionCount) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  engine::ReplayData d;
  std::string error;
  if (!rf::Parse(bytes, d, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const engine::ReplayFrame& f : d.frames) {
    // Written as a negated range so that a NaN step, which fails both comparisons, aborts too.
    if (!(f.dt > 0 && f.dt <= rf::kMaxStepSeconds) || f.frames < 1) std::abort();
    // The sums are made in 64 bits: in 32 bits, 4294967295 + 1 would wrap to 0 and pass.
    if (uint64_t{f.firstPointer} + f.pointerCount > d.pointers.size() || uint64_t{f.firstKey} + f.keyCount > d.keys.size() ||
        uint64_t{f.firstText} + f.textCount > d.texts.size() ||
        uint64_t{f.firstCompletion} + f.completionCount > d.completions.size()) {
      std::abort();
    }
    if (f.hasFeed && !(std::isfinite(f.feed.x) && std::isfinite(f.feed.y))) std::abort();
  }
  engine::ReplayData again;
  // The comparison runs only if the second read succeeds.
  if (!rf::Parse(Rewrite(d), again, error) || !Same(d, again)) std::abort();
  return 0;
}
