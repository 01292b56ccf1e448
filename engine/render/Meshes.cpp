/*
 * Builds named meshes in code as coloured triangles and caches them by name. Meshes::Find passes a
 * new name to Make, which picks a shape function; that sets the mesh's frame and motion and draws
 * through a Builder. The Builder groups triangles into pieces, each closed by the next piece or by
 * the destructor, and the order of pieces decides what lies in front. Sharks and fish need their
 * body profile before anything else, because fins, eyes and mouths are seated by looking it up.
 */
#include "engine/render/Meshes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"

namespace engine {

namespace {

constexpr float kPi = Mathf::PI;

struct Rgba {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Hex(0x3C78B4) gives 60, 120, 180 and full opacity; the byte casts drop the higher bits.
constexpr Rgba Hex(uint32_t rgb, uint8_t a = 255) {
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), a};
}

// Alpha counts as well, so colours that differ just in opacity still get a separate centre vertex
// in polygon and ellipse.
bool Same(Rgba x, Rgba y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }

// Halfway between 100 and 200 gives 150. Keep t within 0 to 1: beyond it the rounded value can
// leave the byte range and wrap in the cast.
Rgba Mix(Rgba x, Rgba y, float t) {
  auto m = [t](uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(std::lround(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t));
  };
  return {m(x.r, y.r), m(x.g, y.g), m(x.b, y.b), m(x.a, y.a)};
}

// Factors above 1 brighten and stop at 255: 240 times 1.1 is 264, stored as 255. Alpha is passed
// through, so shading does not change opacity.
Rgba Scale(Rgba c, float k) {
  auto s = [k](uint8_t v) { return static_cast<uint8_t>(std::clamp(std::lround(static_cast<float>(v) * k), 0L, 255L)); };
  return {s(c.r), s(c.g), s(c.b), c.a};
}

// A repeatable value in [0, 1) for scattering spots and pebbles.
float Hash(int i, int salt = 0) {
  // Unsigned arithmetic wraps by definition, so an index and salt give the same value on each run.
  // The salt separates the draws made for one index, such as a spot's position and radius. The low
  // 24 bits fit a float exactly, which keeps the quotient below 1.
  auto h = static_cast<uint32_t>(i) * 0x9E3779B1u + static_cast<uint32_t>(salt) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}

struct Point {
  float p, q;
};

// Appends to a mesh it does not own. While a piece is open its indices count from the start of the
// whole mesh; closing rebases them onto the piece's first vertex. The last piece is closed by the
// destructor, so the mesh is complete once the Builder has gone out of scope.
class Builder {
 public:
  explicit Builder(Mesh& mesh) : m_(mesh) {}
  ~Builder() { close(); }
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  // Closes the previous piece first, so its counts end where this one's offsets begin. What is
  // drawn from here on belongs to the new piece until the next call.
  void piece(MeshPart part, float pivotP = 0, float pivotQ = 0, bool tinted = true, bool textured = false) {
    close();
    MeshPiece pc;
    pc.part = part;
    pc.tinted = tinted;
    pc.textured = textured;
    pc.pivotP = pivotP;
    pc.pivotQ = pivotQ;
    pc.firstIndex = static_cast<int>(m_.indices.size());
    pc.firstVertex = static_cast<int>(m_.vertices.size());
    m_.pieces.push_back(pc);
  }

  // The returned index is for use within the current piece. A triangle reaching back to a vertex
  // of an earlier piece would get a negative index when the piece is closed.
  int vertex(float p, float q, Rgba c, float u = 0, float v = 0) {
    m_.vertices.push_back({p, q, u, v, c.r, c.g, c.b, c.a});
    return static_cast<int>(m_.vertices.size()) - 1;
  }
  void tri(int a, int b, int c) {
    m_.indices.push_back(a);
    m_.indices.push_back(b);
    m_.indices.push_back(c);
  }
  // Corners go around the outline, and the quad is split along the diagonal from a to c. Given in
  // zigzag order, the two triangles would overlap and leave part of the shape empty.
  void quad(int a, int b, int c, int d) {
    tri(a, b, c);
    tri(a, c, d);
  }

  // A convex polygon as a fan from its centroid, whose colour may differ for a little shading;
  // of one colour, a fan from its first corner (two triangles fewer).
  void polygon(std::initializer_list<Point> pts, Rgba edge, Rgba centre) {
    if (Same(edge, centre)) {
      int first = static_cast<int>(m_.vertices.size());
      for (Point pt : pts) vertex(pt.p, pt.q, edge);
      for (int i = 1; i + 1 < static_cast<int>(pts.size()); ++i) tri(first, first + i, first + i + 1);
      return;
    }
    float cp = 0, cq = 0;
    for (Point pt : pts) {
      cp += pt.p;
      cq += pt.q;
    }
    // The mean of the corners lies inside a convex outline, so the fan's triangles do not overlap.
    cp /= static_cast<float>(pts.size());
    cq /= static_cast<float>(pts.size());
    int c = vertex(cp, cq, centre);
    int first = static_cast<int>(m_.vertices.size());
    for (Point pt : pts) vertex(pt.p, pt.q, edge);
    int n = static_cast<int>(pts.size());
    // The modulo closes the fan: with 4 corners the last triangle uses corners 3 and 0.
    for (int i = 0; i < n; ++i) tri(c, first + i, first + (i + 1) % n);
  }
  void polygon(std::initializer_list<Point> pts, Rgba c) { polygon(pts, c, c); }

  void ellipse(float cp, float cq, float rp, float rq, int segments, Rgba edge, Rgba centre) {
    bool plain = Same(edge, centre);
    // In one colour no centre vertex exists and -1 is not used as an index. Twelve segments then
    // take 10 triangles instead of 12.
    int c = plain ? -1 : vertex(cp, cq, centre);
    int first = static_cast<int>(m_.vertices.size());
    for (int i = 0; i < segments; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      vertex(cp + rp * std::cos(a), cq + rq * std::sin(a), edge);
    }
    if (plain) {
      for (int i = 1; i + 1 < segments; ++i) tri(first, first + i, first + i + 1);
    } else {
      for (int i = 0; i < segments; ++i) tri(c, first + i, first + (i + 1) % segments);
    }
  }
  void ellipse(float cp, float cq, float rp, float rq, int segments, Rgba c) { ellipse(cp, cq, rp, rq, segments, c, c); }

  // A band of `thickness` along an arc from angle a0 to a1 (radians).
  void arc(float cp, float cq, float radius, float thickness, float a0, float a1, int segments, Rgba c) {
    int first = static_cast<int>(m_.vertices.size());
    // An open arc needs one more step than it has segments. Each step adds an inner and then an
    // outer vertex, so step i owns first + 2i and first + 2i + 1, which the quads below count on.
    for (int i = 0; i <= segments; ++i) {
      float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
      vertex(cp + (radius - thickness / 2) * std::cos(a), cq + (radius - thickness / 2) * std::sin(a), c);
      vertex(cp + (radius + thickness / 2) * std::cos(a), cq + (radius + thickness / 2) * std::sin(a), c);
    }
    for (int i = 0; i < segments; ++i) quad(first + 2 * i, first + 2 * i + 1, first + 2 * i + 3, first + 2 * i + 2);
  }

  // A grid between a lower and an upper edge over p in [p0, p1]: `columns` steps along p,
  // rows at the given fractions across, each row with its colour. u runs along p, v across.
  void strip(float p0, float p1, int columns, const std::function<void(float, float&, float&)>& edges,
             std::initializer_list<float> rowFractions, std::initializer_list<Rgba> rowColours) {
    int rows = static_cast<int>(rowFractions.size());
    int first = static_cast<int>(m_.vertices.size());
    for (int i = 0; i <= columns; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(columns);
      float p = p0 + (p1 - p0) * t;
      float lo = 0, hi = 0;
      // The callback gets the fraction t from 0 to 1, not the position p; callers that need a
      // position work it out from t.
      edges(t, lo, hi);
      auto colour = rowColours.begin();
      // The colours are walked in step with the fractions, so rowColours needs at least as many
      // entries. v is 1 at the lower edge and 0 at the upper.
      for (float f : rowFractions) vertex(p, lo + (hi - lo) * f, *colour++, t, 1 - f);
    }
    for (int i = 0; i < columns; ++i) {
      for (int j = 0; j + 1 < rows; ++j) {
        // Vertices are stored column by column: with 4 rows, column 2, row 1 is first + 9. b is
        // the same row one column on, and adding 1 to either goes one row up.
        int a = first + i * rows + j, b = first + (i + 1) * rows + j;
        quad(a, b, b + 1, a + 1);
      }
    }
  }

  Mesh& mesh() { return m_; }

 private:
  // Ends the open piece: its indices are made relative to its first vertex, so the piece can
  // be handed to the renderer on its own.
  void close() {
    if (m_.pieces.empty()) return;
    MeshPiece& pc = m_.pieces.back();
    // Counts above zero mark a piece that is already closed; rebasing its indices a second time
    // would ruin them.
    if (pc.indexCount > 0 || pc.vertexCount > 0) return;
    pc.indexCount = static_cast<int>(m_.indices.size()) - pc.firstIndex;
    pc.vertexCount = static_cast<int>(m_.vertices.size()) - pc.firstVertex;
    // In a piece whose first vertex is 40, index 42 becomes 2.
    for (int i = pc.firstIndex; i < pc.firstIndex + pc.indexCount; ++i) m_.indices[static_cast<size_t>(i)] -= pc.firstVertex;
  }
  Mesh& m_;
};

// ---- bodies

struct BodyShape {
  // Along p the body runs from -length / 2 at the tail to length / 2 at the nose.
  float length = 1;
  float height = 0.2f;  // largest half height
  float peak = 0.6f;    // where along (tail 0, nose 1) the body is thickest
  float tailNeck = 0.15f;  // half height at the tail base, as a fraction of `height`
  float noseBluntness = 2;  // higher keeps the head full further forward
  float belly = 1.0f;  // the lower half's height relative to the upper half
  float noseLift = 0.0f;
  Rgba back, side, belly_;
};

// Half height of the body at t, from tail 0 to nose 1, in two curves that both reach `height` at
// the peak, so they join without a step. The peak has to stay below 1, or the front part would
// divide by zero.
float HalfAt(const BodyShape& s, float t) {
  if (t < s.peak) {
    // The sine climbs from 0 at the tail to 1 at the peak. A height of 0.5 with a tailNeck of 0.16
    // starts at 0.08 and grows to 0.5.
    float k = std::sin(0.5f * kPi * t / s.peak);
    return s.height * (s.tailNeck + (1 - s.tailNeck) * std::pow(k, 1.3f));
  }
  float k = (t - s.peak) / (1 - s.peak);
  // Falls to zero at the nose. With a bluntness of 2 this is a quarter ellipse, still 0.87 of the
  // height halfway from peak to nose. The max keeps rounding from putting a negative number under
  // the root.
  return s.height * std::sqrt(std::max(0.0f, 1 - std::pow(k, s.noseBluntness)));
}

// Squaring t leaves the tail on the axis and bends mostly the head: a lift of 0.05 raises the nose
// by 0.05 but the middle by 0.0125.
float CentreAt(const BodyShape& s, float t) { return s.noseLift * t * t; }

// The body strip, recording its profile for decorations and fins.
// Sharks get six rows across for their shading; fish, seen small and by the hundred, four.
void Body(Builder& b, const BodyShape& s, int columns, bool textured, bool fine = true) {
  Mesh& m = b.mesh();
  float p0 = -s.length / 2, p1 = s.length / 2;
  b.piece(MeshPart::Body, 0, 0, true, textured);
  auto edges = [&s](float t, float& lo, float& hi) {
    float h = HalfAt(s, t), c = CentreAt(s, t);
    // The two factors add up to 2, so `belly` shifts thickness between the halves without changing
    // the total. A belly of 1.05 gives 0.976 above the centre line and 1.024 below.
    float up = 2 / (1 + s.belly), down = 2 * s.belly / (1 + s.belly);
    lo = c - h * down;
    hi = c + h * up;
  };
  if (fine) {
    // Fractions run from the belly at 0 to the back at 1, and the colours follow the same order.
    b.strip(p0, p1, columns, edges, {0.0f, 0.22f, 0.45f, 0.62f, 0.85f, 1.0f},
            {Scale(s.belly_, 0.9f), s.belly_, Mix(s.belly_, s.side, 0.6f), s.side, Mix(s.side, s.back, 0.6f), Scale(s.back, 0.85f)});
  } else {
    b.strip(p0, p1, columns, edges, {0.0f, 0.35f, 0.65f, 1.0f},
            {Scale(s.belly_, 0.92f), Mix(s.belly_, s.side, 0.5f), s.side, Scale(s.back, 0.85f)});
  }
  m.hasProfile = true;
  m.profileStart = p0;
  m.profileEnd = p1;
  // Samples the same edge function the strip was drawn from, so parts seated through bodyAt match
  // the visible outline. The stored centre is the midpoint of the edges, which differs from
  // CentreAt when `belly` is not 1.
  for (int i = 0; i < Mesh::kProfileSamples; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(Mesh::kProfileSamples - 1);
    float lo = 0, hi = 0;
    edges(t, lo, hi);
    m.profileCentre[i] = (lo + hi) / 2;
    m.profileHalf[i] = (hi - lo) / 2;
  }
  m.length = s.length;
}

// The body's profile alone: fins behind the body are seated on it before the body's own
// triangles are made.
void Profile(Mesh& m, const BodyShape& s) {
  // Runs Body on a throwaway mesh and keeps its profile. One column is enough, because the samples
  // do not depend on the column count. The real Body call later writes the same profile again.
  Mesh scratch;
  {
    Builder tmp(scratch);
    Body(tmp, s, 1, false);
  }
  m.hasProfile = true;
  m.profileStart = scratch.profileStart;
  m.profileEnd = scratch.profileEnd;
  std::copy(std::begin(scratch.profileCentre), std::end(scratch.profileCentre), m.profileCentre);
  std::copy(std::begin(scratch.profileHalf), std::end(scratch.profileHalf), m.profileHalf);
}

// Upper outline at p. Positions past either end read the end sample, because bodyAt clamps them.
float TopAt(const Mesh& m, float p) {
  float c = 0, h = 0;
  m.bodyAt(p, c, h);
  return c + h;
}
float BottomAt(const Mesh& m, float p) {
  float c = 0, h = 0;
  m.bodyAt(p, c, h);
  return c - h;
}

// Draws white, pupil and highlight in that order, each over the last; the plain eye has just a
// dark disc and a highlight. `segments` shapes the plain eye alone: 8 gives its highlight 16 / 3 =
// 5 corners.
void Eye(Builder& b, float p, float q, float r, bool friendly, int segments = 12) {
  b.piece(MeshPart::Eye, p, q, false);
  if (friendly) {
    b.ellipse(p, q, r, r * 1.1f, 14, Hex(0xF4F7FA));
    b.ellipse(p + r * 0.25f, q, r * 0.6f, r * 0.68f, 12, Hex(0x101418));
    b.ellipse(p + r * 0.4f, q + r * 0.3f, r * 0.2f, r * 0.2f, 8, Hex(0xFFFFFF));
  } else {
    b.ellipse(p, q, r, r, segments, Hex(0x0E1114));
    b.ellipse(p + r * 0.3f, q + r * 0.35f, r * 0.28f, r * 0.28f, segments * 2 / 3, Hex(0xE8F0F4));
  }
}

// ---- sharks

struct SharkLook {
  BodyShape body;
  float dorsal = 0.75f;   // dorsal fin height
  float tail = 1.0f;      // tail size factor
  float pectoral = 0.7f;  // pectoral fin length
  bool hammer = false;
  bool friendly = false;  // big round eyes
  bool textured = false;
  Rgba fin;
};

// Adds pieces from far to near: far pectoral, tail, upper and lower fins, body, mouth, jaw, head
// details and eye, near pectoral. Moving a piece changes what it covers. Profile has to run before
// the first lookup of the outline, or fins would sit on bodyAt's fallback thickness.
void Shark(Mesh& m, const SharkLook& look) {
  m.frame = MeshFrame::Creature;
  m.motion = MeshMotion::Swim;
  const BodyShape& s = look.body;
  float half = s.length / 2;
  Profile(m, s);
  Builder b(m);
  Rgba fin = look.fin, finFar = Scale(look.fin, 0.7f);

  // Far pectoral fin, behind the body.
  float pecP = half * 0.25f, pecQ = BottomAt(m, pecP) + s.height * 0.25f;
  // The pivot is the fin's root, a quarter of the body height inside the belly line. The near
  // pectoral uses the same root, so the pair lines up.
  b.piece(MeshPart::Fin, pecP, pecQ);
  b.polygon({{pecP + 0.1f, pecQ}, {pecP - look.pectoral * 0.55f, pecQ - look.pectoral * 0.75f}, {pecP - 0.25f, pecQ}}, finFar);

  // Tail: an upper and a lower lobe from the tail base.
  float baseP = -half + 0.05f, baseQ = (TopAt(m, -half) + BottomAt(m, -half)) / 2;
  // Lobes scale with the body: a length of 3 and a tail factor of 1 give 0.84, so the upper tip
  // stands 0.88 above the tail base.
  float tl = look.tail * s.length * 0.28f;
  b.piece(MeshPart::Tail, baseP + 0.1f, baseQ);
  b.polygon({{baseP + 0.18f, baseQ + 0.1f}, {baseP - tl * 0.75f, baseQ + tl * 1.05f}, {baseP - tl * 0.55f, baseQ + tl * 0.85f},
             {baseP - tl * 0.2f, baseQ}},
            fin, Scale(fin, 1.1f));
  b.polygon({{baseP + 0.18f, baseQ - 0.08f}, {baseP - tl * 0.2f, baseQ}, {baseP - tl * 0.6f, baseQ - tl * 0.6f},
             {baseP - tl * 0.35f, baseQ - tl * 0.62f}},
            Scale(fin, 0.95f), Scale(fin, 1.1f));

  // Dorsal fin, second dorsal and anal fin.
  float dP = half * 0.05f, dQ = TopAt(m, dP);
  // The second dorsal and the anal fin below go into this piece too and share its pivot.
  b.piece(MeshPart::Fin, dP, dQ);
  b.polygon({{dP + 0.3f, dQ - 0.05f}, {dP - 0.12f, dQ + look.dorsal}, {dP - 0.22f, dQ + look.dorsal * 0.92f}, {dP - 0.42f, dQ - 0.05f}},
            fin, Scale(fin, 1.1f));
  // These small fins start 0.03 inside the outline, so the body drawn over them hides their roots
  // and no gap shows.
  float d2 = -half * 0.55f;
  b.polygon({{d2 + 0.1f, TopAt(m, d2) - 0.03f}, {d2 - 0.08f, TopAt(m, d2) + look.dorsal * 0.25f}, {d2 - 0.14f, TopAt(m, d2) - 0.03f}},
            fin);
  b.polygon({{d2 + 0.12f, BottomAt(m, d2) + 0.03f}, {d2 - 0.1f, BottomAt(m, d2) - look.dorsal * 0.2f},
             {d2 - 0.16f, BottomAt(m, d2) + 0.03f}},
            fin);

  Body(b, s, 16, look.textured);

  // Gill slits.
  for (int i = 0; i < 3; ++i) {
    // With a half length of 1.5 the slits start at 0.63, 0.54 and 0.45. They are drawn into the
    // still open body piece, so they belong to it.
    float gp = half * 0.42f - 0.09f * static_cast<float>(i);
    float c = 0, h = 0;
    m.bodyAt(gp, c, h);
    b.polygon({{gp, c + h * 0.35f}, {gp + 0.025f, c + h * 0.3f}, {gp + 0.01f, c - h * 0.3f}, {gp - 0.015f, c - h * 0.25f}},
              Scale(s.side, 0.6f));
  }

  // The mouth opens at a corner under the snout: a dark inside with teeth, squashed to nothing
  // while closed, and the lower jaw that swings down.
  float cornerP = half * 0.62f, cornerQ = BottomAt(m, cornerP) + s.height * 0.42f;
  float tipP = half * 0.97f;
  // Mouth and jaw take the same corner as pivot, so both open about one point. The inside of the
  // mouth is left untinted.
  b.piece(MeshPart::Mouth, cornerP, cornerQ, false);
  b.polygon({{cornerP, cornerQ}, {tipP, cornerQ + 0.02f}, {tipP - 0.04f, cornerQ - 0.4f}, {cornerP + 0.05f, cornerQ - 0.12f}},
            Hex(0x5A1420), Hex(0x2A060C));
  for (int i = 0; i < 4; ++i) {
    // Four teeth at equal thirds between corner and tip: with a half length of 1.5 they run from
    // 1.03 to 1.415, which keeps the outer ones clear of both ends.
    float tp = cornerP + 0.1f + (tipP - cornerP - 0.14f) * static_cast<float>(i) / 3.0f;
    b.polygon({{tp - 0.035f, cornerQ + 0.01f}, {tp + 0.035f, cornerQ + 0.01f}, {tp, cornerQ - 0.09f}}, Hex(0xFAFAF4));
  }
  b.piece(MeshPart::Jaw, cornerP, cornerQ);
  // The lower corners follow the belly outline, so the closed jaw lies flush with the body. The
  // mouth line after it is part of the jaw piece as well.
  b.polygon({{cornerP, cornerQ}, {tipP - 0.03f, cornerQ + 0.01f}, {tipP - 0.05f, BottomAt(m, tipP - 0.05f) + 0.02f},
             {half * 0.78f, BottomAt(m, half * 0.78f)}, {cornerP, BottomAt(m, cornerP)}},
            s.belly_, Scale(s.belly_, 0.97f));
  // The closed mouth line.
  b.polygon({{cornerP - 0.06f, cornerQ + 0.012f}, {tipP - 0.06f, cornerQ + 0.022f}, {tipP - 0.06f, cornerQ + 0.002f}, {cornerP - 0.06f, cornerQ - 0.012f}},
            Scale(s.side, 0.5f));

  if (look.hammer) {
    // A hammer head seen from the side: a flat blade across the snout.
    float hp = half * 0.86f, c = 0, h = 0;
    m.bodyAt(hp, c, h);
    b.piece(MeshPart::Body, hp, c);
    // Reaches 1.75 half heights above the centre line and 1.15 below, so the blade stands out past
    // the snout on both sides.
    b.polygon({{hp - 0.1f, c + h * 1.05f}, {hp - 0.07f, c + h * 1.65f}, {hp + 0.05f, c + h * 1.75f}, {hp + 0.15f, c + h * 1.1f},
               {hp + 0.17f, c - h * 0.5f}, {hp + 0.06f, c - h * 1.15f}, {hp - 0.06f, c - h * 1.1f}},
              Scale(s.back, 0.95f), s.side);
  }

  float eyeP = half * 0.66f;
  float ec = 0, eh = 0;
  m.bodyAt(eyeP, ec, eh);
  if (look.hammer) {
    // The hammer's eye sits on the blade, 1.55 half heights up, where the plain head has nothing
    // to carry it.
    Eye(b, half * 0.87f, ec + eh * 1.55f, 0.07f, false);
  } else {
    Eye(b, eyeP, ec + eh * 0.3f, look.friendly ? 0.13f : 0.075f, look.friendly);
  }

  // Near pectoral fin, over the body.
  b.piece(MeshPart::Fin, pecP, pecQ);
  // Drawn last so that it covers the body; the root is hidden by nothing, so its front edge is set
  // slightly higher than the far fin's.
  b.polygon({{pecP + 0.12f, pecQ + 0.02f}, {pecP - look.pectoral * 0.5f, pecQ - look.pectoral * 0.8f},
             {pecP - look.pectoral * 0.25f, pecQ - look.pectoral * 0.72f}, {pecP - 0.22f, pecQ}},
            fin, Scale(fin, 1.12f));
}

SharkLook Gulpling() {
  SharkLook l;
  // The values follow BodyShape's field order: length, height, peak, tailNeck, noseBluntness,
  // belly, noseLift, then back, side and belly colours. Reordering those fields would silently
  // change the shapes below.
  l.body = {3.0f, 0.5f, 0.58f, 0.16f, 2.6f, 1.05f, 0.05f, Hex(0x3C78B4), Hex(0x5E9ACF), Hex(0xEEF3F6)};
  l.dorsal = 0.7f;
  l.friendly = true;
  l.textured = true;
  l.fin = Hex(0x3A72AA);
  return l;
}

// Fields a case leaves out keep SharkLook's defaults. Make passes 0 to 2, so the default case is
// skin 2.
SharkLook Skin(int i) {
  SharkLook l;
  switch (i) {
    case 0:  // slim and fast
      l.body = {3.2f, 0.36f, 0.62f, 0.12f, 1.6f, 0.9f, 0.02f, Hex(0x5C6C7C), Hex(0x8796A5), Hex(0xE6E9EC)};
      l.dorsal = 0.62f;
      l.tail = 1.2f;
      l.pectoral = 0.85f;
      l.fin = Hex(0x56616E);
      break;
    case 1:  // hammer head
      l.body = {3.0f, 0.42f, 0.55f, 0.14f, 2.0f, 1.0f, 0.0f, Hex(0x7A6A58), Hex(0xA08E78), Hex(0xEDE6DA)};
      l.dorsal = 0.85f;
      l.hammer = true;
      l.fin = Hex(0x6E5F4E);
      break;
    default:  // stout bruiser
      l.body = {2.9f, 0.62f, 0.5f, 0.18f, 3.2f, 1.15f, 0.08f, Hex(0x3E5A4A), Hex(0x5E7E68), Hex(0xDDE6DA)};
      l.dorsal = 0.9f;
      l.tail = 0.85f;
      l.pectoral = 0.75f;
      l.fin = Hex(0x36503F);
      break;
  }
  return l;
}

// ---- fish

enum class TailKind { Fork, Round, Fan, Long };

struct FishLook {
  BodyShape body;
  TailKind tail = TailKind::Fork;
  float tailSize = 0.3f;
  float dorsal = 0.12f;  // dorsal fin height over the back
  float anal = 0.08f;
  Rgba fin;
  bool spiky = false;
};

// Works like Shark with fewer parts: the tail and fins go in before the body, which hides their
// roots, and the spines, gill line, eye and side fin after it. The profile again has to exist
// before the first outline lookup.
void Fish(Mesh& m, const FishLook& f) {
  m.frame = MeshFrame::Creature;
  m.motion = MeshMotion::Swim;
  Profile(m, f.body);
  Builder b(m);
  float half = f.body.length / 2;
  float baseP = -half + 0.04f, baseQ = (TopAt(m, -half) + BottomAt(m, -half)) / 2;
  float ts = f.tailSize;
  b.piece(MeshPart::Tail, baseP + 0.04f, baseQ);
  switch (f.tail) {
    case TailKind::Fork:
      // The two lobes share the root and the notch corner. A tail size of 0.3 puts the tips 0.24
      // behind the base and 0.27 above and below it, with the notch 0.135 behind.
      b.polygon({{baseP + 0.06f, baseQ}, {baseP - ts * 0.8f, baseQ + ts * 0.9f}, {baseP - ts * 0.45f, baseQ}}, f.fin, Scale(f.fin, 1.1f));
      b.polygon({{baseP + 0.06f, baseQ}, {baseP - ts * 0.45f, baseQ}, {baseP - ts * 0.8f, baseQ - ts * 0.9f}}, f.fin, Scale(f.fin, 1.1f));
      break;
    case TailKind::Round:
      b.ellipse(baseP - ts * 0.35f, baseQ, ts * 0.42f, ts * 0.55f, 12, f.fin, Scale(f.fin, 1.15f));
      break;
    case TailKind::Fan:
      b.polygon({{baseP + 0.05f, baseQ + 0.03f}, {baseP - ts * 0.7f, baseQ + ts * 0.7f}, {baseP - ts * 0.85f, baseQ},
                 {baseP - ts * 0.7f, baseQ - ts * 0.7f}, {baseP + 0.05f, baseQ - 0.03f}},
                f.fin, Scale(f.fin, 1.15f));
      break;
    case TailKind::Long:
      b.polygon({{baseP + 0.05f, baseQ + 0.04f}, {baseP - ts * 1.2f, baseQ + ts * 0.25f}, {baseP - ts * 1.2f, baseQ - ts * 0.25f},
                 {baseP + 0.05f, baseQ - 0.04f}},
                f.fin, Scale(f.fin, 1.15f));
      break;
  }
  // Dorsal and anal fins along the back and belly.
  b.piece(MeshPart::Fin, 0, TopAt(m, 0));
  // On a fish of length 1 the dorsal fin runs from 0.175 back to -0.25. Its middle is looked up
  // separately, so the fin keeps its height over a curved back.
  float d0 = -half * 0.5f, d1 = half * 0.35f;
  b.polygon({{d1, TopAt(m, d1) - 0.02f}, {(d0 + d1) * 0.5f, TopAt(m, (d0 + d1) * 0.5f) + f.dorsal},
             {d0, TopAt(m, d0) + f.dorsal * 0.6f}, {d0 - 0.04f, TopAt(m, d0) - 0.02f}},
            f.fin, Scale(f.fin, 1.1f));
  float a0 = -half * 0.55f, a1 = 0.0f;
  b.polygon({{a1, BottomAt(m, a1) + 0.02f}, {a0 - 0.02f, BottomAt(m, a0) + 0.02f}, {a0, BottomAt(m, a0) - f.anal * 0.6f},
             {(a0 + a1) * 0.5f, BottomAt(m, (a0 + a1) * 0.5f) - f.anal}},
            f.fin, Scale(f.fin, 1.1f));

  // Seven columns of three bands make 42 triangles, against 160 for a shark's body.
  Body(b, f.body, 7, false, false);

  if (f.spiky) {
    // Spines all around the body, the poison's warning.
    b.piece(MeshPart::Body);
    for (int i = 0; i < 11; ++i) {
      // The half step centres each spine in its slot, so none sits on an end of the range. With a
      // half length of 0.5 the first one stands at p = -0.342.
      float t = (static_cast<float>(i) + 0.5f) / 11.0f;
      float p = -half * 0.75f + t * half * 1.45f;
      float c = 0, h = 0;
      m.bodyAt(p, c, h);
      for (int side = -1; side <= 1; side += 2) {
        auto s = static_cast<float>(side);
        // The spine's base lies slightly inside the outline, at 0.92 of the half height, so it
        // shows no gap; the sign in s points the tip up or down.
        float edge = c + s * h * 0.92f;
        b.polygon({{p - 0.035f, edge}, {p + 0.035f, edge}, {p - 0.02f, edge + s * 0.14f}}, Hex(0xD9F25A), Hex(0xB4D438));
      }
    }
    // Warning spots.
    for (int i = 0; i < 5; ++i) {
      float p = -half * 0.5f + static_cast<float>(i) * half * 0.22f;
      float c = 0, h = 0;
      m.bodyAt(p, c, h);
      // Hash less 0.5, times 0.9, keeps each spot's centre within 0.45 of the half height from the
      // centre line.
      b.ellipse(p, c + h * (Hash(i, 3) - 0.5f) * 0.9f, 0.035f, 0.035f, 8, Hex(0xE8FF6A));
    }
  }
  // Gill line.
  float gp = half * 0.38f, gc = 0, gh = 0;
  m.bodyAt(gp, gc, gh);
  b.piece(MeshPart::Body);
  // Angles around 0 point towards the nose, so the centre lies behind the gill and the line bulges
  // forward.
  b.arc(gp - gh * 0.9f, gc, gh * 0.95f, 0.018f, -0.55f, 0.55f, 3, Scale(f.body.side, 0.65f));

  float ep = half * 0.62f, ec = 0, eh = 0;
  m.bodyAt(ep, ec, eh);
  // The cap keeps eyes alike on tall fish, while a slim head shrinks them: a half height of 0.08
  // gives a radius of 0.036.
  Eye(b, ep, ec + eh * 0.25f, std::min(0.055f, eh * 0.45f), false, 8);

  // A small pectoral fin behind the gill.
  b.piece(MeshPart::Fin, gp - 0.04f, gc - gh * 0.2f);
  b.polygon({{gp - 0.02f, gc - gh * 0.1f}, {gp - 0.17f, gc - gh * 0.45f}, {gp - 0.14f, gc - gh * 0.05f}}, Scale(f.fin, 1.15f));
}

// Each kind has a body length of 1, so the other sizes read as fractions of it. Make passes 0 to
// 8, which makes the default case kind 8.
FishLook FishKind(int kind) {
  FishLook f;
  switch (kind) {
    case 0:  // orange reef fish
      f.body = {1.0f, 0.22f, 0.6f, 0.3f, 2.2f, 1.0f, 0, Hex(0xD4581E), Hex(0xF08A2E), Hex(0xFFD8A8)};
      f.tail = TailKind::Round;
      f.fin = Hex(0xE0702A);
      break;
    case 1:  // tall yellow disc
      f.body = {1.0f, 0.4f, 0.55f, 0.2f, 2.0f, 1.0f, 0, Hex(0xE2B51C), Hex(0xF6D84A), Hex(0xFFF2B0)};
      f.tail = TailKind::Fan;
      f.dorsal = 0.28f;
      f.anal = 0.24f;
      f.fin = Hex(0xE8C030);
      break;
    case 2:  // slim silver sardine
      f.body = {1.0f, 0.12f, 0.6f, 0.3f, 1.6f, 0.9f, 0, Hex(0x3E6A8E), Hex(0x9DB8CC), Hex(0xECF2F6)};
      f.tail = TailKind::Fork;
      f.tailSize = 0.24f;
      f.dorsal = 0.07f;
      f.anal = 0.05f;
      f.fin = Hex(0x7E98AC);
      break;
    case 3:  // round cyan puffer
      f.body = {1.0f, 0.34f, 0.5f, 0.22f, 3.0f, 1.1f, 0, Hex(0x2FA4A8), Hex(0x6CD0C8), Hex(0xE4F8F0)};
      f.tail = TailKind::Round;
      f.tailSize = 0.24f;
      f.dorsal = 0.07f;
      f.fin = Hex(0x40B8B0);
      break;
    case 4:  // blue tuna
      f.body = {1.0f, 0.2f, 0.55f, 0.12f, 1.8f, 1.0f, 0, Hex(0x1E3E7A), Hex(0x4A74B8), Hex(0xDCE6F0)};
      f.tail = TailKind::Fork;
      f.tailSize = 0.36f;
      f.dorsal = 0.14f;
      f.fin = Hex(0xE8C43A);
      break;
    case 5:  // pink diamond
      f.body = {1.0f, 0.3f, 0.5f, 0.15f, 1.0f, 1.0f, 0, Hex(0xC04A86), Hex(0xE87EB2), Hex(0xFBD8EA)};
      f.tail = TailKind::Fan;
      f.tailSize = 0.26f;
      f.dorsal = 0.16f;
      f.anal = 0.14f;
      f.fin = Hex(0xD466A0);
      break;
    case 6:  // purple surgeon
      f.body = {1.0f, 0.27f, 0.7f, 0.25f, 2.6f, 0.8f, -0.04f, Hex(0x4A3494), Hex(0x7A5CC8), Hex(0xD4C8F4)};
      f.tail = TailKind::Fork;
      f.tailSize = 0.28f;
      f.dorsal = 0.1f;
      f.fin = Hex(0xF0D040);
      break;
    case 7:  // green long fish
      f.body = {1.0f, 0.13f, 0.45f, 0.45f, 1.4f, 1.0f, 0, Hex(0x3A7A34), Hex(0x6AAE4E), Hex(0xDCEFC0)};
      f.tail = TailKind::Long;
      f.tailSize = 0.28f;
      f.dorsal = 0.08f;
      f.anal = 0.06f;
      f.fin = Hex(0x5A9C40);
      break;
    default:  // the poison fish: spiky and purple
      f.body = {1.0f, 0.3f, 0.55f, 0.25f, 2.4f, 1.0f, 0, Hex(0x5A1E7A), Hex(0x8A3AAE), Hex(0xC890E0)};
      f.tail = TailKind::Round;
      f.tailSize = 0.22f;
      f.dorsal = 0.05f;
      f.anal = 0.04f;
      f.fin = Hex(0x9C4CC0);
      f.spiky = true;
      break;
  }
  return f;
}

// ---- decorations: laid on the parent's body (q from -1 belly to 1 back)

void Decoration(Mesh& m, int kind) {
  m.frame = MeshFrame::Creature;
  m.motion = MeshMotion::Swim;
  // Marks q as a share of the parent's half height rather than a length, so one decoration can fit
  // bodies of different thickness.
  m.onBody = true;
  Builder b(m);
  b.piece(MeshPart::Body);
  if (kind == 0) {  // stripes
    for (int s = 0; s < 3; ++s) {
      // The stripes are centred at 0.22, 0.02 and -0.18, each 0.07 wide.
      float p = 0.22f - 0.2f * static_cast<float>(s), w = 0.035f;
      Rgba c = Hex(0xFFFFFF, 215);
      int first = b.vertex(p - w, -0.9f, c);
      b.vertex(p + w, -0.9f, c);
      for (int i = 1; i <= 4; ++i) {
        // Four steps of 0.45 from -0.9 to 0.9 give the stripe inner vertices, so it can follow a
        // curved side, and it stops short of the outline.
        float q = -0.9f + 1.8f * static_cast<float>(i) / 4.0f;
        b.vertex(p - w, q, c);
        b.vertex(p + w, q, c);
        int a = first + 2 * (i - 1);
        b.quad(a, a + 1, a + 3, a + 2);
      }
    }
  } else if (kind == 1) {  // spots
    for (int i = 0; i < 6; ++i) {
      float p = -0.28f + 0.56f * Hash(i, 11), q = -0.6f + 1.2f * Hash(i, 12);
      float r = 0.028f + 0.02f * Hash(i, 13);
      // The radius in q is five times that in p because the axes have different units: on a half
      // height of 0.2 the spot comes out round.
      b.ellipse(p, q, r, r * 5.0f, 6, Hex(0x1A1A2A, 200));
    }
  } else {  // a crest along the back
    for (int i = 0; i < 5; ++i) {
      float p = -0.22f + 0.11f * static_cast<float>(i);
      // The tips lie between 1.2 and 2.2 in q, past the outline at 1, while the base at 0.85 stays
      // inside the body.
      float h = 1.7f + 0.5f * std::sin(static_cast<float>(i) * 1.3f);
      b.polygon({{p - 0.06f, 0.85f}, {p + 0.06f, 0.85f}, {p + 0.02f, h}}, Hex(0xF03C28), Hex(0xFF7A40));
    }
  }
}

// ---- accessories, seated at the object's origin on the head

void Fashion(Mesh& m, int kind) {
  m.frame = MeshFrame::Creature;
  m.motion = MeshMotion::None;
  Builder b(m);
  b.piece(MeshPart::Body);
  switch (kind) {
    case 0:  // top hat
      b.polygon({{-0.48f, 0}, {0.48f, 0}, {0.44f, 0.09f}, {-0.44f, 0.09f}}, Hex(0x1C1C22));
      b.polygon({{-0.28f, 0.08f}, {0.28f, 0.08f}, {0.3f, 0.72f}, {-0.3f, 0.72f}}, Hex(0x22222A), Hex(0x34343E));
      // The band comes after the crown of the hat because it has to cover it, and is slightly
      // wider so no dark edge shows.
      b.polygon({{-0.285f, 0.12f}, {0.285f, 0.12f}, {0.29f, 0.24f}, {-0.29f, 0.24f}}, Hex(0xC0283A));
      break;
    case 1:  // crown
      b.polygon({{-0.36f, 0}, {0.36f, 0}, {0.36f, 0.16f}, {-0.36f, 0.16f}}, Hex(0xE8B820), Hex(0xF8D850));
      for (int i = 0; i < 5; ++i) {
        float p = -0.36f + 0.18f * static_cast<float>(i);
        b.polygon({{p - 0.0f, 0.15f}, {p + 0.18f, 0.15f}, {p + 0.09f, 0.48f}}, Hex(0xE8B820), Hex(0xF8D850));
        b.ellipse(p + 0.09f, 0.5f, 0.035f, 0.035f, 8, Hex(0xFFF0A0));
      }
      b.ellipse(0, 0.08f, 0.05f, 0.05f, 10, Hex(0xD0203A));
      b.ellipse(-0.2f, 0.08f, 0.04f, 0.04f, 10, Hex(0x2050D0));
      b.ellipse(0.2f, 0.08f, 0.04f, 0.04f, 10, Hex(0x20A050));
      break;
    case 2:  // sunglasses, centred on the eye
      b.polygon({{-0.12f, 0.05f}, {-0.62f, 0.1f}, {-0.62f, 0.06f}, {-0.12f, 0.0f}}, Hex(0x101014));
      b.ellipse(0.04f, 0, 0.21f, 0.17f, 16, Hex(0x101014));
      b.ellipse(0.04f, 0, 0.17f, 0.13f, 16, Hex(0x202838, 235), Hex(0x3A4A66, 235));
      b.polygon({{-0.05f, 0.07f}, {0.02f, 0.09f}, {-0.06f, -0.02f}}, Hex(0xFFFFFF, 150));
      break;
    case 3:  // bow
      b.polygon({{0, 0}, {-0.32f, 0.2f}, {-0.36f, -0.18f}}, Hex(0xF05A9A), Hex(0xFF8CBC));
      b.polygon({{0, 0}, {0.36f, -0.18f}, {0.32f, 0.2f}}, Hex(0xF05A9A), Hex(0xFF8CBC));
      b.ellipse(0, 0, 0.08f, 0.09f, 10, Hex(0xD83A7E));
      break;
    case 4: {  // cap with a visor pointing forward
      b.polygon({{0.18f, 0.02f}, {0.72f, 0.0f}, {0.7f, 0.07f}, {0.18f, 0.1f}}, Hex(0x1E4E9E));
      int c = b.vertex(-0.02f, 0.05f, Hex(0x3A78D8));
      // The rim vertices have to follow one another directly from here, since the loop numbers
      // them first + i. This one is the left end, the loop's angle at i = 0.
      int first = b.vertex(-0.38f, 0, Hex(0x2A62C0));
      for (int i = 1; i <= 10; ++i) {
        // Sweeps from the left end over the top to the right: i = 5 gives a quarter turn and the
        // highest point, 0.4 up.
        float a = kPi * (1 - static_cast<float>(i) / 10.0f);
        b.vertex(-0.02f + 0.36f * std::cos(a), 0.4f * std::sin(a), Hex(0x2A62C0));
        b.tri(c, first + i - 1, first + i);
      }
      b.ellipse(-0.02f, 0.41f, 0.05f, 0.035f, 8, Hex(0xF4F4F4));
      break;
    }
    case 5:  // horn
      b.polygon({{-0.14f, 0}, {0.14f, 0}, {0.2f, 0.85f}}, Hex(0xF2E2C0), Hex(0xFFF6E0));
      for (int i = 1; i <= 3; ++i) {
        float t = static_cast<float>(i) * 0.22f;
        // Both sides of the ring follow the horn's own edges, which meet at p = 0.2 when t is 1,
        // so the rings narrow with the horn.
        float p0 = -0.14f + 0.34f * t, p1 = 0.14f + 0.06f * t;
        b.polygon({{p0, t * 0.85f - 0.02f}, {p1, t * 0.85f + 0.02f}, {p1, t * 0.85f + 0.05f}, {p0, t * 0.85f + 0.01f}},
                  Hex(0xE0B850));
      }
      break;
    default:  // headphones: the cup on the head's side, the band over the top
      // Starting 0.3 radians above the horizontal on both sides leaves the band open at the
      // bottom, where the cup sits.
      b.arc(-0.05f, 0.18f, 0.52f, 0.09f, 0.3f, kPi - 0.3f, 12, Hex(0x2C2C34));
      b.ellipse(0.0f, 0.0f, 0.2f, 0.26f, 16, Hex(0x24242C), Hex(0x3A3A46));
      b.ellipse(0.0f, 0.0f, 0.12f, 0.17f, 14, Hex(0xE0303A), Hex(0xFF5A5A));
      break;
  }
}

// ---- effects and scenery (plane meshes)

void Blood(Mesh& m) {
  m.frame = MeshFrame::Plane;
  m.motion = MeshMotion::Burst;
  Builder b(m);
  // Each droplet is its own piece: its pivot is the direction it flies.
  for (int i = 0; i < 16; ++i) {
    // The jitter stays below 0.8 of one sixteenth of the circle, so droplets look irregular but
    // keep their order and do not share a direction.
    float a = 2 * kPi * (static_cast<float>(i) + Hash(i, 21) * 0.8f) / 16.0f;
    float reach = 0.6f + 0.8f * Hash(i, 22);
    // The droplet itself is drawn around the origin, so the burst starts in one place; the pivot's
    // length, 0.6 to 1.4, varies with the droplet.
    b.piece(MeshPart::Body, std::cos(a) * reach, std::sin(a) * reach);
    float r = 0.07f + 0.09f * Hash(i, 23);
    b.ellipse(0, 0, r, r, 8, Hex(0x9E0A12, 230), Hex(0xD21A22, 240));
  }
  b.piece(MeshPart::Body, 0, 0);
  // The splash in the middle fades from alpha 200 to a clear rim, and its zero pivot gives it no
  // direction to fly in.
  b.ellipse(0, 0, 0.3f, 0.3f, 12, Hex(0x8A0A10, 0), Hex(0xB01018, 200));
}

void Rock(Mesh& m) {
  m.frame = MeshFrame::Plane;
  Builder b(m);
  b.piece(MeshPart::Body);
  // A column 12 high around its origin, its edges jagged.
  auto edges = [](float t, float& left, float& right) {
    // Two sines with unrelated frequencies hide the repetition. The right edge takes 0.6 of the
    // wobble, so the sides are not copies of each other, and the last term of the width makes the
    // foot 0.3 wider per side than the top.
    float wobble = 0.25f * std::sin(t * 19.0f) + 0.15f * std::sin(t * 41.0f + 1.0f);
    float width = 1.25f + 0.35f * std::sin(t * 7.0f) + 0.3f * (1 - t);
    left = -width + wobble;
    right = width + 0.6f * wobble;
  };
  Mesh& mesh = b.mesh();
  int rows = 24;
  int first = static_cast<int>(mesh.vertices.size());
  Rgba cols[4] = {Hex(0x1A2630), Hex(0x34454E), Hex(0x4A5C62), Hex(0x28363E)};
  float fr[4] = {0, 0.35f, 0.7f, 1};
  for (int i = 0; i <= rows; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(rows);
    float y = -6 + 12 * t, l = 0, r = 0;
    edges(t, l, r);
    for (int j = 0; j < 4; ++j) {
      // Brightness varies from 0.9 to 1.15 per vertex. The index i * 4 + j is different for each
      // vertex, so neighbouring rows do not repeat a pattern.
      Rgba c = Scale(cols[j], 0.9f + 0.25f * Hash(i * 4 + j, 31));
      b.vertex(l + (r - l) * fr[j], y, c);
    }
  }
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Each row has 4 vertices, so a + 4 is the one above a.
      int a = first + i * 4 + j;
      b.quad(a, a + 1, a + 5, a + 4);
    }
  }
  // Cracks and lichen.
  for (int i = 0; i < 9; ++i) {
    // Staying within 5.5 of the origin keeps the cracks on the column, which ends at 6.
    float y = -5.5f + 11 * Hash(i, 32), x = -0.8f + 1.6f * Hash(i, 33);
    b.polygon({{x - 0.25f, y}, {x + 0.2f, y + 0.05f}, {x + 0.25f, y + 0.09f}, {x - 0.2f, y + 0.06f}}, Hex(0x141C22));
    if (i % 3 == 0) b.ellipse(x + 0.1f, y + 0.4f, 0.22f, 0.12f, 8, Hex(0x3E6A4A, 200));
  }
  mesh.length = 12;
}

void Weed(Mesh& m) {
  m.frame = MeshFrame::Plane;
  m.motion = MeshMotion::Sway;
  Builder b(m);
  b.piece(MeshPart::Body);
  for (int frond = 0; frond < 3; ++frond) {
    // Roots at -0.18, 0 and 0.18, heights from 2.0 up to 2.9. The middle frond, drawn second, gets
    // the lighter greens so it stands out from the first.
    float base = -0.18f + 0.18f * static_cast<float>(frond), height = 2.0f + 0.9f * Hash(frond, 41);
    Rgba dark = frond == 1 ? Hex(0x2C6E3A) : Hex(0x1E5630), light = frond == 1 ? Hex(0x6AB45A) : Hex(0x4E9A48);
    int segs = 10;
    int first = static_cast<int>(b.mesh().vertices.size());
    for (int i = 0; i <= segs; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(segs);
      // Tapers from a half width of 0.13 at the root to about 0.02 at the tip, which keeps the tip
      // from closing to a point.
      float w = 0.13f * (1 - t * 0.85f);
      float x = base + 0.12f * std::sin(t * 5.0f + static_cast<float>(frond));
      Rgba c = Mix(dark, light, t);
      b.vertex(x - w, t * height, c);
      b.vertex(x + w, t * height, Scale(c, 0.85f));
    }
    for (int i = 0; i < segs; ++i) b.quad(first + 2 * i, first + 2 * i + 1, first + 2 * i + 3, first + 2 * i + 2);
  }
  b.mesh().length = 3;
}

void Seafloor(Mesh& m) {
  m.frame = MeshFrame::Plane;
  Builder b(m);
  b.piece(MeshPart::Body);
  // 160 wide, its sandy top at y = 0 with dunes, 10 deep. The last 12 units of each end are
  // flat (the dunes die out over 16 before that), so strips laid end to end overlapping by up
  // to 12 meet without a step.
  auto edges = [](float t, float& lo, float& hi) {
    float x = -80 + 160 * t;
    // Is 1 up to 52 units from the middle, 0.5 at 60 and 0 from 68 on.
    float flat = std::clamp((80 - 12 - std::fabs(x)) / 16.0f, 0.0f, 1.0f);
    // The factor flat * flat * (3 - 2 * flat) is a smoothstep: it eases in and out, so the dunes
    // fade without a kink at either end of the fade.
    hi = (0.35f * std::sin(x * 0.21f) + 0.18f * std::sin(x * 0.67f + 1.3f) + 0.08f * std::sin(x * 1.9f)) * flat * flat * (3 - 2 * flat);
    lo = -10;
  };
  // Columns are 0.8 wide, about four to the shortest dune wave. The upper rows lie close together:
  // at y = 0 they are 0.7 and 0.15 below the top, which keeps the bright sand a thin layer.
  b.strip(-80, 80, 200, edges, {0.0f, 0.7f, 0.93f, 0.985f, 1.0f},
          {Hex(0x2A2A30), Hex(0x6E6650), Hex(0xA8966E), Hex(0xC8B68A), Hex(0xB8A67C)});
  // Pebbles and shells half buried in the sand.
  for (int i = 0; i < 90; ++i) {
    float x = -79 + 158 * Hash(i, 51);
    // Turns the position back into the strip's fraction, so the pebble reads the height of the
    // sand it lies in. Its centre goes 0.15 to 0.75 below that height.
    float t = (x + 80) / 160, lo = 0, hi = 0;
    edges(t, lo, hi);
    float r = 0.1f + 0.22f * Hash(i, 52);
    Rgba c = Hash(i, 53) > 0.5f ? Hex(0x5E5A52) : Hex(0x8E8068);
    b.ellipse(x, hi - 0.15f - 0.6f * Hash(i, 54), r * 1.4f, r, 8, c, Scale(c, 1.2f));
  }
  b.mesh().length = 160;
}

void Water(Mesh& m) {
  m.frame = MeshFrame::Plane;
  m.motion = MeshMotion::Waves;
  Builder b(m);
  b.piece(MeshPart::Body);
  // The surface seen from below: a bright wavy line over a glow that fades downwards. The
  // glow's top is straight (only the thin line waves), so its rows are of one colour.
  b.strip(-80, 80, 40, [](float, float& lo, float& hi) { lo = -1.6f; hi = -0.25f; }, {0.0f, 1.0f},
          {Hex(0x6AC8F0, 0), Hex(0x8ADCF8, 70)});
  auto edges = [](float t, float& lo, float& hi) {
    float x = -80 + 160 * t;
    hi = 0.12f * std::sin(x * 0.9f) + 0.06f * std::sin(x * 2.3f);
    lo = -0.25f;
  };
  // Starts at -0.25 with the colour and alpha the glow ended on, so the two strips join without a
  // visible edge. The finer columns are for the waves.
  b.strip(-80, 80, 200, edges, {0.0f, 0.55f, 1.0f}, {Hex(0x8ADCF8, 70), Hex(0xC8F2FF, 150), Hex(0xEFFFFF, 210)});
  b.strip(-80, 80, 40, [](float, float& lo, float& hi) { lo = 0.1f; hi = 3.5f; }, {0.0f, 1.0f},
          {Hex(0x9ADCF2, 160), Hex(0xC8ECF8, 200)});
  b.mesh().length = 160;
}

void LightRay(Mesh& m) {
  m.frame = MeshFrame::Plane;
  m.motion = MeshMotion::Shimmer;
  Builder b(m);
  b.piece(MeshPart::Body);
  // From the surface at the origin down 22 units, widening as it goes.
  // One colour, only the alpha fading with depth: rows of one colour fill fastest.
  int c0 = b.vertex(-0.5f, 0, Hex(0xD0F0FF, 46));
  int c1 = b.vertex(0.5f, 0, Hex(0xD0F0FF, 46));
  int c2 = b.vertex(1.6f, -11, Hex(0xD0F0FF, 24));
  int c3 = b.vertex(-1.4f, -11, Hex(0xD0F0FF, 24));
  int c4 = b.vertex(2.6f, -22, Hex(0xD0F0FF, 0));
  int c5 = b.vertex(-2.3f, -22, Hex(0xD0F0FF, 0));
  b.quad(c0, c1, c2, c3);
  // Both quads use the middle pair of vertices, so alpha runs 46, 24, 0 down the ray with no seam
  // between the halves.
  b.quad(c3, c2, c4, c5);
  b.mesh().length = 22;
}

void Bubble(Mesh& m) {
  m.frame = MeshFrame::Plane;
  m.motion = MeshMotion::Wobble;
  Builder b(m);
  b.piece(MeshPart::Body);
  // The rim is more opaque than the middle, 150 against 40, which makes the bubble look hollow.
  b.ellipse(0, 0, 0.15f, 0.15f, 14, Hex(0xD8F4FF, 150), Hex(0x9ADCF8, 40));
  b.ellipse(-0.05f, 0.05f, 0.035f, 0.035f, 8, Hex(0xFFFFFF, 230));
  b.mesh().length = 0.3f;
}

// Has to be kept in step with Make: a name added in one place needs its branch or entry in the
// other. It is filled during static initialisation, so other static initialisers should not read
// it.
const std::vector<std::string> kNames = [] {
  std::vector<std::string> n = {"shark.gulpling", "shark.skin0", "shark.skin1", "shark.skin2"};
  // The inclusive limits 8, 2 and 6 match the counts 9, 3 and 7 that Make hands to Numbered.
  for (int i = 0; i <= 8; ++i) n.push_back(fmt::format("fish{}", i));
  for (int i = 0; i <= 2; ++i) n.push_back(fmt::format("star{}", i));
  for (int i = 0; i <= 6; ++i) n.push_back(fmt::format("fashion{}", i));
  for (const char* s : {"blood", "rock", "weed", "seafloor", "water", "lightray", "bubble"}) n.emplace_back(s);
  return n;
}();

// The digit after `prefix` in `name`, or -1.
int Numbered(const std::string& name, std::string_view prefix, int count) {
  // Requires exactly one character after the prefix, so "fish10" gives -1 by its length, and
  // "fish9" by the count of 9.
  if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0) return -1;
  int d = name.back() - '0';
  return d >= 0 && d < count ? d : -1;
}

std::unique_ptr<Mesh> Make(const std::string& name) {
  auto m = std::make_unique<Mesh>();
  m->name = name;
  // Assigned inside the conditions below; -1 lets the chain go on to the next prefix.
  int n = -1;
  if (name == "shark.gulpling") {
    Shark(*m, Gulpling());
  } else if ((n = Numbered(name, "shark.skin", 3)) >= 0) {
    Shark(*m, Skin(n));
  } else if ((n = Numbered(name, "fish", 9)) >= 0) {
    Fish(*m, FishKind(n));
  } else if ((n = Numbered(name, "star", 3)) >= 0) {
    Decoration(*m, n);
  } else if ((n = Numbered(name, "fashion", 7)) >= 0) {
    Fashion(*m, n);
  } else if (name == "blood") {
    Blood(*m);
  } else if (name == "rock") {
    Rock(*m);
  } else if (name == "weed") {
    Weed(*m);
  } else if (name == "seafloor") {
    Seafloor(*m);
  } else if (name == "water") {
    Water(*m);
  } else if (name == "lightray") {
    LightRay(*m);
  } else if (name == "bubble") {
    Bubble(*m);
  } else {
    // Tells Find that the name is unknown; the mesh started above is discarded.
    return nullptr;
  }
  // Each shape function's Builder has gone out of scope by now, so the last piece is closed.
  return m;
}

}  // namespace

void Mesh::bodyAt(float p, float& centre, float& half) const {
  // Without a usable profile the caller still gets a plausible thickness, and the division below
  // cannot meet a zero or negative length.
  if (!hasProfile || profileEnd <= profileStart) {
    centre = 0;
    half = 0.2f;
    return;
  }
  float t = Mathf::Clamp01((p - profileStart) / (profileEnd - profileStart)) * (kProfileSamples - 1);
  // At the very end t equals the last sample's index; stepping back one keeps i + 1 inside the
  // arrays, and f becomes 1 to reach that last sample.
  int i = std::min(static_cast<int>(t), kProfileSamples - 2);
  float f = t - static_cast<float>(i);
  centre = profileCentre[i] + (profileCentre[i + 1] - profileCentre[i]) * f;
  half = profileHalf[i] + (profileHalf[i + 1] - profileHalf[i]) * f;
}

// A local static is made on first use, so a lookup works even while other statics are still being
// set up.
std::unordered_map<std::string, std::unique_ptr<Mesh>>& Meshes::cache() {
  static std::unordered_map<std::string, std::unique_ptr<Mesh>> meshes;
  return meshes;
}

// The returned mesh stays owned by the cache. Growing the map does not move it, since the map
// holds pointers, so callers may keep the result. The map is changed without a lock, so calls have
// to come from one thread at a time.
const Mesh* Meshes::Find(const std::string& name) {
  auto& meshes = cache();
  auto it = meshes.find(name);
  if (it != meshes.end()) return it->second.get();
  // Unknown names are remembered as null, so the log line comes once and later frames find
  // the answer without making it again.
  std::unique_ptr<Mesh> made = Make(name);
  if (!made) Log::Warning(fmt::format("Render: no mesh named \"{}\"; the renderer draws nothing", name));
  return meshes.emplace(name, std::move(made)).first->second.get();
}

const std::vector<std::string>& Meshes::Names() { return kNames; }

}  // namespace engine
