#include "engine/render/SoftwareRenderBackend.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/tasks/WorkerTeam.h"

namespace engine {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are packed as RGBA bytes in a little-endian word");

uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | (g << 8) | (b << 16) | (a << 24); }

uint8_t ToByte(float c) { return static_cast<uint8_t>(Mathf::Clamp01(c) * 255.0f + 0.5f); }

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Rounding without a library call (values stay far inside int's range): without SSE4.1
// std::ceil is a call, and it was a tenth of a frame.
#if defined(__SSE2__)
int Round(float x) { return _mm_cvtss_si32(_mm_set_ss(x)); }  // one instruction, no branch
#else
int Round(float x) { return static_cast<int>(x >= 0 ? x + 0.5f : x - 0.5f); }
#endif
int Ceil(float x) {
  int i = static_cast<int>(x);
  return i + (static_cast<float>(i) < x ? 1 : 0);
}
// Ceil for 0 <= x < 8192 (span bounds, already clamped to the target) with one conversion:
// truncating K - x floors it, and halves and whole pixels stay exact at this size.
int SpanCeil(float x) {
  constexpr float kK = 8192.0f;
  return static_cast<int>(kK) - static_cast<int>(kK - x);
}
int Floor(float x) {
  int i = static_cast<int>(x);
  return i - (static_cast<float>(i) > x ? 1 : 0);
}

// Source over destination for an RGB source (its alpha byte ignored) at alpha `sa` (1..254):
// two channels at a time in 16-bit lanes, the division by 255 done exactly for this range.
[[gnu::always_inline]] inline uint32_t Blend(uint32_t dst, uint32_t src, uint32_t sa) {
  uint32_t s = src | 0xFF000000u;  // the alpha lane then comes out as sa + da * (1 - sa)
  uint32_t ia = 255 - sa;
  uint32_t rb = (s & 0xFF00FFu) * sa + (dst & 0xFF00FFu) * ia;
  uint32_t ga = ((s >> 8) & 0xFF00FFu) * sa + ((dst >> 8) & 0xFF00FFu) * ia;
  rb = ((rb + 0x10001u + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  ga = ((ga + 0x10001u + ((ga >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  return rb | (ga << 8);
}

[[gnu::always_inline]] inline uint32_t Put(uint32_t dst, uint32_t rgb, uint32_t a) {
  if (a >= 255) return rgb | 0xFF000000u;
  if (a == 0) return dst;
  return Blend(dst, rgb, a);
}

// Plain stores of one value; the compiler keeps std::fill scalar here, and filling was a
// quarter of a frame.
void FillSpan(uint32_t* px, int count, uint32_t value) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(value));
  for (; i + 8 <= count; i += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i + 4), v);
  }
#endif
  for (; i < count; ++i) px[i] = value;
}

#if defined(__SSE2__)
// A blend's sum (at most 255 * 255) divided by 255 in every 16-bit lane, as Blend does it:
// x * 0x8081 >> 23 is the same quotient for every such sum (checked over all of them), in two
// instructions instead of four.
[[gnu::always_inline]] inline __m128i Div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7); }
#endif

// A span of one colour at alpha `sa` (1..254) over what is there: the source's share is
// worked out once, and with SSE2 four pixels go at a time (light rays and glows cover a
// good part of the screen).
void BlendSpan(uint32_t* px, int count, uint32_t rgb, uint32_t sa) {
  uint32_t s = rgb | 0xFF000000u;
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i srcTerm = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(s)), zero),
                                          _mm_set1_epi16(static_cast<short>(sa)));
  const __m128i inv = _mm_set1_epi16(static_cast<short>(255 - sa));
  for (; i + 4 <= count; i += 4) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
    __m128i lo = _mm_add_epi16(srcTerm, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inv));
    __m128i hi = _mm_add_epi16(srcTerm, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), _mm_packus_epi16(Div255(lo), Div255(hi)));
  }
#endif
  for (; i < count; ++i) px[i] = Blend(px[i], s, sa);
}

constexpr int kFixed = 16;  // fractional bits of interpolated colours

// An opaque span whose colour steps by (rs, gs, bs) a pixel from (r, g, b), all in kFixed
// fixed point and within [0, 256) over the whole span; with SSE2 four pixels go at a time
// (the shaded bodies of the sharks and fish are mostly such spans).
void GradientSpan(uint32_t* px, int count, int r, int g, int b, int rs, int gs, int bs) {
  int i = 0;
#if defined(__SSE2__)
  if (count >= 16) {
    auto lanes = [](int start, int step) { return _mm_setr_epi32(start, start + step, start + 2 * step, start + 3 * step); };
    __m128i vr = lanes(r, rs), vg = lanes(g, gs), vb = lanes(b, bs);
    const __m128i dr = _mm_set1_epi32(4 * rs), dg = _mm_set1_epi32(4 * gs), db = _mm_set1_epi32(4 * bs);
    const __m128i greenMask = _mm_set1_epi32(0xFF00), blueMask = _mm_set1_epi32(0xFF0000);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
      __m128i red = _mm_srli_epi32(vr, kFixed);
      __m128i green = _mm_and_si128(_mm_srli_epi32(vg, kFixed - 8), greenMask);
      __m128i blue = _mm_and_si128(vb, blueMask);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), _mm_or_si128(_mm_or_si128(red, green), _mm_or_si128(blue, alpha)));
      vr = _mm_add_epi32(vr, dr);
      vg = _mm_add_epi32(vg, dg);
      vb = _mm_add_epi32(vb, db);
    }
    r += rs * i;
    g += gs * i;
    b += bs * i;
  }
  // Short spans and the rest: a pixel at a time, its channels in the four lanes (most spans of
  // the small fish seen from afar are a few pixels long, where the four-wide set-up costs more
  // than it saves).
  __m128i colour = _mm_setr_epi32(r, g, b, 255 << kFixed);
  const __m128i step = _mm_setr_epi32(rs, gs, bs, 0);
  for (; i < count; ++i) {
    __m128i words = _mm_packs_epi32(_mm_srli_epi32(colour, kFixed), _mm_setzero_si128());
    px[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    colour = _mm_add_epi32(colour, step);
  }
#endif
  for (; i < count; ++i) {
    px[i] = Pack(static_cast<uint32_t>(r >> kFixed), static_cast<uint32_t>(g >> kFixed), static_cast<uint32_t>(b >> kFixed), 255);
    r += rs;
    g += gs;
    b += bs;
  }
}

#if defined(__SSE2__)
// Four texels modulated by one colour (RGBA in each half's four 16-bit lanes) and laid over
// the four pixels at `px`: the same sums as Mul255 and Put pixel by pixel, where an alpha of
// zero leaves the pixel and one of 255 replaces it.
void TexelsOver(uint32_t* px, __m128i texels, __m128i modulation) {
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128), full = _mm_set1_epi16(255);
  const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
  auto over = [&](__m128i texel, __m128i dst) {
    __m128i p = _mm_add_epi16(_mm_mullo_epi16(texel, modulation), half);
    __m128i src = _mm_srli_epi16(_mm_add_epi16(p, _mm_srli_epi16(p, 8)), 8);  // Mul255 in every lane
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
    src = _mm_or_si128(_mm_andnot_si128(alphaLanes, src), _mm_and_si128(alphaLanes, full));
    return Div255(_mm_add_epi16(_mm_mullo_epi16(src, alpha), _mm_mullo_epi16(dst, _mm_sub_epi16(full, alpha))));
  };
  __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
  __m128i lo = over(_mm_unpacklo_epi8(texels, zero), _mm_unpacklo_epi8(d, zero));
  __m128i hi = over(_mm_unpackhi_epi8(texels, zero), _mm_unpackhi_epi8(d, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(px), _mm_packus_epi16(lo, hi));
}
#endif

// x * y / 255 for bytes, rounded.
[[gnu::always_inline]] inline uint32_t Mul255(uint32_t x, uint32_t y) {
  uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// The colour planes (r, g, b, a) at (x, y): ColourAt rounds them and clamps them to bytes,
// packed; FixedAt rounds them in kFixed fixed point. With SSE2 the four channels go at once,
// by the same sums in the same order, so the values are the scalar ones to the bit.
uint32_t ColourAt(const float* c00, const float* cdx, const float* cdy, float x, float y) {
#if defined(__SSE2__)
  __m128 v = _mm_add_ps(_mm_add_ps(_mm_loadu_ps(c00), _mm_mul_ps(_mm_loadu_ps(cdx), _mm_set1_ps(x))),
                        _mm_mul_ps(_mm_loadu_ps(cdy), _mm_set1_ps(y)));
  __m128i words = _mm_packs_epi32(_mm_cvtps_epi32(v), _mm_setzero_si128());  // saturating, then
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));  // to 0..255
#else
  uint32_t c[4];
  for (int k = 0; k < 4; ++k) c[k] = static_cast<uint32_t>(Clamp255(Round(c00[k] + cdx[k] * x + cdy[k] * y)));
  return Pack(c[0], c[1], c[2], c[3]);
#endif
}
void FixedAt(const float* c00, const float* cdx, const float* cdy, float x, float y, int* out) {
#if defined(__SSE2__)
  __m128 v = _mm_add_ps(_mm_add_ps(_mm_loadu_ps(c00), _mm_mul_ps(_mm_loadu_ps(cdx), _mm_set1_ps(x))),
                        _mm_mul_ps(_mm_loadu_ps(cdy), _mm_set1_ps(y)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvtps_epi32(_mm_mul_ps(v, _mm_set1_ps(1 << kFixed))));
#else
  for (int k = 0; k < 4; ++k) out[k] = Round((c00[k] + cdx[k] * x + cdy[k] * y) * (1 << kFixed));
#endif
}

// Rows per band: a band's rows stay in the cache while its triangles are drawn, and a frame
// has enough bands (45 at 720 rows) to keep every thread busy to the end.
constexpr int kBandRows = 16;
// Triangles set up by one claim of the team: enough to outweigh a claim's cost.
constexpr int kSetUpChunk = 256;

}  // namespace

// A triangle as submitted, already inside its clip's bounding box.
struct SoftwareRenderBackend::Pending {
  DrawVertex a, b, c;
  const Image* texture;
  int clipX0, clipY0, clipX1, clipY1;
};

// What drawing a triangle's rows needs, worked out once: the rows it covers (none when
// rowStart >= rowEnd), the bounds of each row from its slanted edges, and its colour and
// texture coordinates as planes over the target.
struct SoftwareRenderBackend::Triangle {
  int rowStart, rowEnd;
  int clipX0, clipX1;
  // The slanted edges bound each row on the left or on the right, where a slanted edge crosses
  // row centre py at at0 + slope * py. A triangle has one or two of each; the spare bound is
  // the clip's (it changes nothing), so every row takes two maxima and two minima without
  // asking each edge its side.
  float leftAt0[2], leftSlope[2], rightAt0[2], rightSlope[2];
  // The horizontal edge, if any (there is at most one): its function is flatB * py + flatC.
  bool hasFlat;
  float flatB, flatC;
  // An attribute's value at (x, y) is f00 + dx * x + dy * y; the colour's four channels
  // (r, g, b, a) lie side by side, so a row works them out together.
  float c00[4], cdx[4], cdy[4];
  float u00, udx, udy, t00, tdx, tdy;
  int rStep, gStep, bStep, aStep;  // per pixel, kFixed fixed point
  const Image* texture;
  uint8_t r, g, b, a;  // the first corner's colour, every corner's when plain
  bool plain, allOpaque, rowConstant;
};

SoftwareRenderBackend::SoftwareRenderBackend(int width, int height, WorkerTeam* team)
    : width_(std::clamp(width, 1, 8191)),  // spans are worked out for targets below 8192 pixels
      height_(std::clamp(height, 1, 8191)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), Pack(0, 0, 0, 255)),
      clearFrom_(static_cast<size_t>(height_), width_),
      team_(team),
      bands_(static_cast<size_t>((height_ + kBandRows - 1) / kBandRows)) {}

SoftwareRenderBackend::~SoftwareRenderBackend() = default;

WorkerTeam* SoftwareRenderBackend::DefaultTeam() { return &WorkerTeam::Shared(); }

uint32_t* SoftwareRenderBackend::clearRow(int y) {
  uint32_t* r = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
  int& from = clearFrom_[static_cast<size_t>(y)];
  FillSpan(r + from, width_ - from, clearValue_);
  from = width_;
  return r;
}

BackendTexture SoftwareRenderBackend::createTexture(int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0 || !rgba) return 0;
  flush();  // the gathered triangles hold pointers into textures_
  uint32_t slot = 0;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(textures_.size());
    textures_.emplace_back();
  }
  Image& image = textures_[slot];
  image.width = width;
  image.height = height;
  image.texels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  std::memcpy(image.texels.data(), rgba, image.texels.size() * 4);
  image.live = true;
  ++textureCount_;
  return slot + 1;
}

void SoftwareRenderBackend::destroyTexture(BackendTexture texture) {
  if (texture == 0 || texture > textures_.size() || !textures_[texture - 1].live) return;
  flush();
  Image& image = textures_[texture - 1];
  image.live = false;
  image.texels = {};
  freeSlots_.push_back(texture - 1);
  --textureCount_;
}

void SoftwareRenderBackend::beginFrame(Color clear) {
  flush();
  clearValue_ = Pack(ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
  std::fill(clearFrom_.begin(), clearFrom_.end(), 0);
}

bool SoftwareRenderBackend::readPixels(std::vector<uint8_t>& out) {
  flush();
  for (int y = 0; y < height_; ++y) row(y);
  out.resize(pixels_.size() * 4);
  std::memcpy(out.data(), pixels_.data(), out.size());
  return true;
}

void SoftwareRenderBackend::drawTriangles(const DrawVertex* vertices, int vertexCount, const int* indices,
                                          int indexCount, BackendTexture texture, const PixelRect* clip) {
  if (vertexCount <= 0 || indexCount <= 0) return;
  int x0 = 0, y0 = 0, x1 = width_, y1 = height_;
  if (clip) {
    if (clip->empty()) return;
    x0 = std::max(x0, clip->x);
    y0 = std::max(y0, clip->y);
    x1 = std::min(x1, clip->x + clip->width);
    y1 = std::min(y1, clip->y + clip->height);
    if (x0 >= x1 || y0 >= y1) return;
  }
  const Image* image = texture > 0 && texture <= textures_.size() && textures_[texture - 1].live ? &textures_[texture - 1] : nullptr;
  // Without a team nothing is gained by keeping triangles for later: they are drawn at once.
  const bool direct = team_ == nullptr || team_->workers() == 0;
  auto fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0), fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
  for (int i = 0; i + 2 < indexCount; i += 3) {
    int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
    const DrawVertex &va = vertices[a], &vb = vertices[b], &vc = vertices[c];
    // Most triangles of a scene lie off screen or in another clip: rejected before they are kept.
    if (std::max({va.x, vb.x, vc.x}) < fx0 || std::min({va.x, vb.x, vc.x}) > fx1 || std::max({va.y, vb.y, vc.y}) < fy0 ||
        std::min({va.y, vb.y, vc.y}) > fy1) {
      continue;
    }
    if (direct) {
      Triangle t;
      SetUp(va, vb, vc, image, x0, y0, x1, y1, t);
      if (t.rowStart < t.rowEnd) rasterise(t, t.rowStart, t.rowEnd);
    } else {
      pending_.push_back({va, vb, vc, image, x0, y0, x1, y1});
    }
  }
}

void SoftwareRenderBackend::flush() {
  if (pending_.empty()) return;
  const auto count = static_cast<int>(pending_.size());
  if (triangles_.size() < pending_.size()) triangles_.resize(pending_.size());
  WorkerTeam* team = count >= kSetUpChunk ? team_ : nullptr;  // a few triangles are not worth waking it
  auto setUpChunk = [this, count](int chunk) {
    for (int i = chunk * kSetUpChunk, end = std::min(count, i + kSetUpChunk); i < end; ++i) {
      const Pending& in = pending_[static_cast<size_t>(i)];
      SetUp(in.a, in.b, in.c, in.texture, in.clipX0, in.clipY0, in.clipX1, in.clipY1, triangles_[static_cast<size_t>(i)]);
    }
  };
  auto across = [team](int parts, auto&& fn) {
    if (team) {
      team->run(parts, fn);
    } else {
      for (int i = 0; i < parts; ++i) fn(i);
    }
  };
  across((count + kSetUpChunk - 1) / kSetUpChunk, setUpChunk);
  for (std::vector<uint32_t>& band : bands_) band.clear();
  for (int i = 0; i < count; ++i) {
    const Triangle& t = triangles_[static_cast<size_t>(i)];
    if (t.rowStart >= t.rowEnd) continue;
    for (int band = t.rowStart / kBandRows, last = (t.rowEnd - 1) / kBandRows; band <= last; ++band) {
      bands_[static_cast<size_t>(band)].push_back(static_cast<uint32_t>(i));
    }
  }
  auto drawBand = [this](int band) {
    int top = band * kBandRows, bottom = std::min(height_, top + kBandRows);
    for (uint32_t i : bands_[static_cast<size_t>(band)]) {
      const Triangle& t = triangles_[i];
      rasterise(t, std::max(t.rowStart, top), std::min(t.rowEnd, bottom));
    }
  };
  across(static_cast<int>(bands_.size()), drawBand);
  pending_.clear();
}

void SoftwareRenderBackend::SetUp(const DrawVertex& va, const DrawVertex& vb, const DrawVertex& vc, const Image* texture,
                                  int clipX0, int clipY0, int clipX1, int clipY1, Triangle& out) {
  out.rowStart = out.rowEnd = 0;
  const DrawVertex* v[3] = {&va, &vb, &vc};
  float minY = std::min({va.y, vb.y, vc.y}), maxY = std::max({va.y, vb.y, vc.y});
  float minX = std::min({va.x, vb.x, vc.x}), maxX = std::max({va.x, vb.x, vc.x});
  float area = (vb.x - va.x) * (vc.y - va.y) - (vc.x - va.x) * (vb.y - va.y);
  if (!(std::fabs(area) > 1e-6f)) return;  // degenerate (or not a number)
  if (area < 0) {
    std::swap(v[1], v[2]);
    area = -area;
  }
  float invArea = 1 / area;
  // Rows whose pixel centre lies within the triangle's height.
  int rowStart = std::max(clipY0, Ceil(minY - 0.5f));
  int rowEnd = std::min(clipY1, Floor(maxY - 0.5f) + 1);
  if (rowStart >= rowEnd) return;
  if (!texture && v[0]->a == 0 && v[1]->a == 0 && v[2]->a == 0) return;

  // Edge i runs between the other two vertices; its function is positive inside and equals
  // the area at vertex i, so divided by the area it is vertex i's barycentric weight.
  float ea[3], eb[3], ec[3];
  out.leftAt0[0] = out.leftAt0[1] = static_cast<float>(clipX0);
  out.rightAt0[0] = out.rightAt0[1] = static_cast<float>(clipX1) + 1;
  out.leftSlope[0] = out.leftSlope[1] = out.rightSlope[0] = out.rightSlope[1] = 0;
  out.hasFlat = false;
  out.flatB = out.flatC = 0;
  for (int i = 0, left = 0, right = 0; i < 3; ++i) {
    static constexpr int kNext[3] = {1, 2, 0}, kPrev[3] = {2, 0, 1};
    const DrawVertex& p = *v[kNext[i]];
    const DrawVertex& q = *v[kPrev[i]];
    ea[i] = p.y - q.y;
    eb[i] = q.x - p.x;
    ec[i] = -(q.x - p.x) * p.y + (q.y - p.y) * p.x;
    if (ea[i] == 0) {
      out.hasFlat = true;
      out.flatB = eb[i];
      out.flatC = ec[i];
      continue;
    }
    float inv = -1 / ea[i];
    if (ea[i] > 0) {
      out.leftAt0[left] = ec[i] * inv;
      out.leftSlope[left++] = eb[i] * inv;
    } else {
      out.rightAt0[right] = ec[i] * inv;
      out.rightSlope[right++] = eb[i] * inv;
    }
  }
  auto plane = [&](float f0, float f1, float f2, float& f00, float& dx, float& dy) {
    f00 = (ec[0] * f0 + ec[1] * f1 + ec[2] * f2) * invArea;
    dx = (ea[0] * f0 + ea[1] * f1 + ea[2] * f2) * invArea;
    dy = (eb[0] * f0 + eb[1] * f1 + eb[2] * f2) * invArea;
  };
  out.r = v[0]->r;
  out.g = v[0]->g;
  out.b = v[0]->b;
  out.a = v[0]->a;
  const uint8_t corner[3][4] = {{v[0]->r, v[0]->g, v[0]->b, v[0]->a}, {v[1]->r, v[1]->g, v[1]->b, v[1]->a},
                                 {v[2]->r, v[2]->g, v[2]->b, v[2]->a}};
  for (int k = 0; k < 4; ++k) {
    out.c00[k] = corner[0][k];
    out.cdx[k] = out.cdy[k] = 0;
  }
  // One colour on all three corners (fins, eyes, spots): nothing to interpolate.
  out.plain = std::memcmp(&v[0]->r, &v[1]->r, 4) == 0 && std::memcmp(&v[0]->r, &v[2]->r, 4) == 0;
  if (!out.plain) {
    for (int k = 0; k < 4; ++k) plane(corner[0][k], corner[1][k], corner[2][k], out.c00[k], out.cdx[k], out.cdy[k]);
  }
  out.allOpaque = v[0]->a == 255 && v[1]->a == 255 && v[2]->a == 255;
  // Colour that changes by under four steps summed over the channels across the triangle's
  // width is taken as constant along each row, as it is where gradients run top to bottom
  // (a sandy floor under dunes, a glow under waves, small body strips seen from afar): the
  // difference does not show, and a row of one colour fills several times faster.
  float width = maxX - minX;
  out.rowConstant = out.plain || (std::fabs(out.cdx[0]) + std::fabs(out.cdx[1]) + std::fabs(out.cdx[2]) + std::fabs(out.cdx[3])) * width < 4.0f;
  out.u00 = out.udx = out.udy = out.t00 = out.tdx = out.tdy = 0;
  out.texture = texture;
  if (texture) {
    auto tw = static_cast<float>(texture->width), th = static_cast<float>(texture->height);
    plane(v[0]->u * tw, v[1]->u * tw, v[2]->u * tw, out.u00, out.udx, out.udy);
    plane(v[0]->v * th, v[1]->v * th, v[2]->v * th, out.t00, out.tdx, out.tdy);
  }
  auto fixedStep = [](float d) { return Round(d * (1 << kFixed)); };
  out.rStep = fixedStep(out.cdx[0]);
  out.gStep = fixedStep(out.cdx[1]);
  out.bStep = fixedStep(out.cdx[2]);
  out.aStep = fixedStep(out.cdx[3]);
  out.clipX0 = clipX0;
  out.clipX1 = clipX1;
  out.rowStart = rowStart;
  out.rowEnd = rowEnd;
}

void SoftwareRenderBackend::rasterise(const Triangle& tri, int rowStart, int rowEnd) {
  const int clipX0 = tri.clipX0, clipX1 = tri.clipX1;
  const float *leftAt0 = tri.leftAt0, *leftSlope = tri.leftSlope, *rightAt0 = tri.rightAt0, *rightSlope = tri.rightSlope;
  const float u00 = tri.u00, udx = tri.udx, udy = tri.udy, t00 = tri.t00, tdx = tri.tdx, tdy = tri.tdy;
  const int rStep = tri.rStep, gStep = tri.gStep, bStep = tri.bStep, aStep = tri.aStep;
  const Image* texture = tri.texture;
  const bool plain = tri.plain, allOpaque = tri.allOpaque, rowConstant = tri.rowConstant;

  for (int y = rowStart; y < rowEnd; ++y) {
    float py = static_cast<float>(y) + 0.5f;
    // Pixel centres x + 0.5 with lo <= x + 0.5 < hi: left edges own their centres, right
    // edges do not.
    float lo = std::max(std::max(static_cast<float>(clipX0), leftAt0[0] + leftSlope[0] * py), leftAt0[1] + leftSlope[1] * py);
    float hi = std::min(std::min(static_cast<float>(clipX1) + 1, rightAt0[0] + rightSlope[0] * py), rightAt0[1] + rightSlope[1] * py);
    if (tri.hasFlat) {
      float w = tri.flatB * py + tri.flatC;
      // Top-left rule: a top edge (running right to left here) owns the centres on it.
      if (w < 0 || (w == 0 && !(tri.flatB > 0))) continue;
    }
    if (!(lo < hi)) continue;
    int xs = std::max(clipX0, SpanCeil(std::clamp(lo - 0.5f, 0.0f, 8191.0f)));
    int xe = std::min(clipX1, SpanCeil(std::clamp(hi - 0.5f, 0.0f, 8191.0f)));
    if (xs >= xe) continue;
    float px = static_cast<float>(xs) + 0.5f;

    if (!texture && rowConstant) {
      uint32_t rgba = ColourAt(tri.c00, tri.cdx, tri.cdy, (static_cast<float>(xs + xe)) * 0.5f, py);
      uint32_t a = rgba >> 24;
      if (a == 0) continue;
      uint32_t rgb = rgba & 0xFFFFFFu;
      if (a >= 255 || allOpaque) {
        uint32_t* line = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
        int& from = clearFrom_[static_cast<size_t>(y)];
        if (xs <= from) {
          from = std::max(from, xe);  // painted over up to xe: no need to clear that part
        } else {
          line = row(y);
        }
        FillSpan(line + xs, xe - xs, rgb | 0xFF000000u);
      } else {
        BlendSpan(row(y) + xs, xe - xs, rgb, a);
      }
      continue;
    }

    int atStart[4];
    FixedAt(tri.c00, tri.cdx, tri.cdy, px, py, atStart);
    int r = atStart[0], g = atStart[1], b = atStart[2], a = atStart[3];
    uint32_t* line = row(y);
    if (!texture) {
      // Interpolated colours stay within their vertices' range up to rounding at the span's
      // ends, so clamping those ends is enough.
      int n = xe - xs - 1;
      static constexpr int kMost = (256 << kFixed) - 1;  // all ones below bit 24: an OR of values in range stays in range
      auto clampSpan = [n](int& start, int step) {
        int last = start + step * n;
        if (static_cast<uint32_t>(start | last) > kMost) {
          start = std::clamp(start, 0, kMost);
          last = std::clamp(last, 0, kMost);
          step = n > 0 ? (last - start) / n : 0;
        }
        return step;
      };
      int rs = rStep, gs = gStep, bs = bStep, as = aStep;
      // One test for the usual span whose channels all stay in range at both ends.
      auto ends = static_cast<uint32_t>(r | g | b | (r + rStep * n) | (g + gStep * n) | (b + bStep * n) |
                                        (allOpaque ? 0 : a | (a + aStep * n)));
      if (ends > kMost) {
        rs = clampSpan(r, rStep);
        gs = clampSpan(g, gStep);
        bs = clampSpan(b, bStep);
        as = clampSpan(a, aStep);
      }
      if (allOpaque) {
        GradientSpan(line + xs, xe - xs, r, g, b, rs, gs, bs);
      } else {
        for (int x = xs; x < xe; ++x) {
          line[x] = Put(line[x], Pack(static_cast<uint32_t>(r >> kFixed), static_cast<uint32_t>(g >> kFixed), static_cast<uint32_t>(b >> kFixed), 0),
                       static_cast<uint32_t>(a >> kFixed));
          r += rs;
          g += gs;
          b += bs;
          a += as;
        }
      }
      continue;
    }
    float u = u00 + udx * px + udy * py, t = t00 + tdx * px + tdy * py;
    int tw = texture->width, th = texture->height;
    const uint32_t* texels = texture->texels.data();
    // Truncation in place of the floor: the two differ only below zero, where the clamp
    // takes both to the first texel.
    auto texelRow = [&](float tv) { return texels + static_cast<size_t>(std::clamp(static_cast<int>(tv), 0, th - 1)) * static_cast<size_t>(tw); };
    auto texelAt = [&](const uint32_t* texRow, float tu) { return texRow[std::clamp(static_cast<int>(tu), 0, tw - 1)]; };
    if (plain) {
      // One colour on every corner (labels, icons, panels): the modulation is worked out once,
      // none at all for white, and a texture laid square to the screen keeps its row.
      uint32_t mr = tri.r, mg = tri.g, mb = tri.b, ma = tri.a;
      bool white = (mr & mg & mb & ma) == 255;
      bool sameRow = tdx == 0;
      const uint32_t* texRow = texelRow(t);
      int x = xs;
#if defined(__SSE2__)
      const __m128i modulation = _mm_setr_epi16(static_cast<short>(mr), static_cast<short>(mg), static_cast<short>(mb), static_cast<short>(ma),
                                                static_cast<short>(mr), static_cast<short>(mg), static_cast<short>(mb), static_cast<short>(ma));
      for (; x + 4 <= xe; x += 4) {
        uint32_t quad[4];
        for (uint32_t& texel : quad) {
          texel = texelAt(sameRow ? texRow : texelRow(t), u);
          u += udx;
          t += tdx;
        }
        if (((quad[0] | quad[1] | quad[2] | quad[3]) >> 24) == 0) continue;  // all clear (the gaps of a label)
        TexelsOver(line + x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(quad)), modulation);
      }
#endif
      for (; x < xe; ++x) {
        uint32_t texel = texelAt(sameRow ? texRow : texelRow(t), u);
        uint32_t ta = texel >> 24;
        if (ta != 0) {
          if (white) {
            line[x] = Put(line[x], texel, ta);  // the texel's alpha byte is not read as colour
          } else {
            uint32_t sr = Mul255(texel & 0xFF, mr), sg = Mul255((texel >> 8) & 0xFF, mg), sb = Mul255((texel >> 16) & 0xFF, mb);
            line[x] = Put(line[x], Pack(sr, sg, sb, 0), Mul255(ta, ma));
          }
        }
        u += udx;
        t += tdx;
      }
      continue;
    }
    for (int x = xs; x < xe; ++x) {
      uint32_t texel = texelAt(texelRow(t), u);
      uint32_t ta = texel >> 24;
      if (ta != 0) {
        auto cr8 = static_cast<uint32_t>(Clamp255(r >> kFixed)), cg8 = static_cast<uint32_t>(Clamp255(g >> kFixed));
        auto cb8 = static_cast<uint32_t>(Clamp255(b >> kFixed)), ca8 = static_cast<uint32_t>(Clamp255(a >> kFixed));
        uint32_t sr = Mul255(texel & 0xFF, cr8), sg = Mul255((texel >> 8) & 0xFF, cg8), sb = Mul255((texel >> 16) & 0xFF, cb8);
        line[x] = Put(line[x], Pack(sr, sg, sb, 0), Mul255(ta, ca8));
      }
      u += udx;
      t += tdx;
      r += rStep;
      g += gStep;
      b += bStep;
      a += aStep;
    }
  }
}

}  // namespace engine
