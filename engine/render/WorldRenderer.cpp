#include "engine/render/WorldRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/Renderer.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

constexpr float kPi = Mathf::PI;

const std::string kDissolveValue = "_DissolveValue";
const std::string kEdgeColor = "_EdgeColor";

uint8_t ToByte(float c) { return static_cast<uint8_t>(Mathf::Clamp01(c) * 255.0f + 0.5f); }

float SmoothStep(float e0, float e1, float x) {
  float t = Mathf::Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// A 2D affine map: (x, y) -> (a x + b y + tx, c x + d y + ty).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  void apply(float x, float y, float& ox, float& oy) const {
    ox = a * x + b * y + tx;
    oy = c * x + d * y + ty;
  }
  // This map after `o`.
  [[nodiscard]] Affine after(const Affine& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d, a * o.tx + b * o.ty + tx,
            c * o.tx + d * o.ty + ty};
  }
  [[nodiscard]] Affine inverse() const {
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ib * ty), -(ic * tx + id * ty)};
  }
  // Turns by `angle` (radians, counter-clockwise) and scales the second axis by `sy`, about
  // (px, py), then moves by (dx, dy).
  static Affine About(float px, float py, float angle, float sx, float sy, float dx = 0, float dy = 0) {
    float cs = std::cos(angle), sn = std::sin(angle);
    Affine m{cs * sx, -sn * sy, sn * sx, cs * sy, 0, 0};
    m.tx = px - (m.a * px + m.b * py) + dx;
    m.ty = py - (m.c * px + m.d * py) + dy;
    return m;
  }
};

// The side-view frame of an object: its forward projected into the x-y plane, and an up at a
// right angle to it that always points upwards, so a creature heading left is mirrored rather
// than turned upside down.
void SideFrame(const Transform& t, float& fx, float& fy, float& ux, float& uy) {
  Vector3 f = t.forward();
  float len = std::hypot(f.x, f.y);
  if (len < 1e-4f) {
    fx = 1;
    fy = 0;
  } else {
    fx = f.x / len;
    fy = f.y / len;
  }
  if (fx >= 0) {
    ux = -fy;
    uy = fx;
  } else {
    ux = fy;
    uy = -fx;
  }
}

float HashUnit(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}

float Lattice(int x, int y) { return HashUnit(static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u); }

// Smooth value noise in [0, 1): the blotches the dissolve eats through.
float ValueNoise(float x, float y) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  float top = Lattice(ix, iy) + (Lattice(ix + 1, iy) - Lattice(ix, iy)) * tx;
  float bottom = Lattice(ix, iy + 1) + (Lattice(ix + 1, iy + 1) - Lattice(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

// A sine good to a thousandth, without a library call: it runs for every vertex of every
// swimming body.
float FastSin(float x) {
  float turns = x * (1 / (2 * kPi));
  turns -= static_cast<float>(static_cast<int>(turns + (turns >= 0 ? 0.5f : -0.5f)));  // now in [-0.5, 0.5]
  float y = 8 * turns - 16 * turns * std::fabs(turns);
  return 0.225f * (y * std::fabs(y) - y) + y;
}

DrawVertex Midpoint(const DrawVertex& a, const DrawVertex& b) {
  auto mid = [](uint8_t x, uint8_t y) { return static_cast<uint8_t>((x + y + 1) / 2); };
  DrawVertex m;
  m.x = (a.x + b.x) / 2;
  m.y = (a.y + b.y) / 2;
  m.r = mid(a.r, b.r);
  m.g = mid(a.g, b.g);
  m.b = mid(a.b, b.b);
  m.a = mid(a.a, b.a);
  m.u = (a.u + b.u) / 2;
  m.v = (a.v + b.v) / 2;
  return m;
}

enum class State { None, Idle, Attack, Poison, Die, Dance, Sad };

State StateOf(const Animator* a) {
  if (!a || !a->enabled()) return State::None;
  const std::string& s = a->state();
  if (s == "idle") return State::Idle;
  if (s == "attack") return State::Attack;
  if (s == "poision") return State::Poison;
  if (s == "die") return State::Die;
  if (s == "Dance") return State::Dance;
  if (s == "Sad") return State::Sad;
  return State::Idle;
}

// How open the jaw is during a bite: quickly open, then snapped shut by half a second.
float BiteOpen(float t) {
  if (t < 0.18f) return SmoothStep(0, 0.18f, t);
  return 1 - SmoothStep(0.3f, 0.45f, t);
}

// The whole-body motion of a state, in the animated object's side frame (forward, up), about
// its origin, in its units.
Affine BodyMotion(State s, float t, float idlePhase, float now) {
  switch (s) {
    case State::Attack: {
      float k = std::sin(kPi * Mathf::Clamp01(t / 0.5f));
      return Affine::About(0, 0, 0.08f * k, 1, 1, 0.45f * k, 0);
    }
    case State::Poison:
      return Affine::About(0, 0, 0.07f * std::sin(t * 39), 1, 1, 0.07f * std::sin(t * 55), 0.05f * std::sin(t * 47 + 1));
    case State::Die: {
      // Belly up: the up axis turns over (a mirror, not a roll) and the body tilts a little.
      float k = SmoothStep(0, 0.6f, t);
      return Affine::About(0, 0, -0.15f * k, 1, std::cos(kPi * k));
    }
    case State::Dance:
      return Affine::About(0, 0, 0.25f * std::sin(t * 3.6f), 1, 1, 0, 0.2f * std::fabs(std::sin(t * 3.6f)));
    case State::Sad: {
      float k = SmoothStep(0, 0.6f, t);
      return Affine::About(0, 0, -0.25f * k, 1, 1, 0, -0.08f * k + 0.04f * std::sin(t * 1.5f));
    }
    case State::Idle:
      return Affine::About(0, 0, 0, 1, 1, 0, 0.03f * std::sin(now * 1.7f + idlePhase));
    case State::None:
      break;
  }
  return {};
}

}  // namespace

// ---- projection

WorldProjection WorldProjection::Of(const Camera& camera, int width, int height) {
  WorldProjection v;
  v.position = camera.transform().position();
  v.inverseRotation = Quaternion::Inverse(camera.transform().rotation());
  // Columns of the matrix are the rotated axes; their components, read across, are its rows.
  Vector3 cx = v.inverseRotation * Vector3::right(), cy = v.inverseRotation * Vector3::up();
  Vector3 cz = v.inverseRotation * Vector3::forward();
  v.toCameraX = {cx.x, cy.x, cz.x};
  v.toCameraY = {cx.y, cy.y, cz.y};
  v.toCameraZ = {cx.z, cy.z, cz.z};
  auto w = static_cast<float>(std::max(1, width)), h = static_cast<float>(std::max(1, height));
  float tanHalf = std::tan(std::clamp(camera.fieldOfView, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad);
  float aspect = camera.aspectOverride > 0 ? camera.aspectOverride : w / h;
  v.focalY = h / (2 * tanHalf);
  v.focalX = w / (2 * tanHalf * aspect);
  v.centreX = w / 2;
  v.centreY = h / 2;
  v.nearClip = std::max(1e-3f, camera.nearClipPlane);
  return v;
}

bool WorldProjection::project(Vector3 world, float& x, float& y) const {
  Vector3 d = world - position;
  float z = Vector3::Dot(toCameraZ, d);
  if (z < nearClip) return false;
  float inv = 1 / z;
  x = centreX + Vector3::Dot(toCameraX, d) * focalX * inv;
  y = centreY - Vector3::Dot(toCameraY, d) * focalY * inv;
  return true;
}

float WorldProjection::worldYAtRow(float y, float planeZ) const {
  Vector3 dir = Quaternion::Inverse(inverseRotation) * Vector3{0, (centreY - y) / focalY, 1};
  if (std::fabs(dir.z) < 1e-6f) return position.y;
  return position.y + dir.y * (planeZ - position.z) / dir.z;
}

// ---- frame

Camera* WorldRenderer::findCamera(const Scene& scene) {
  cameras_.clear();
  scene.findObjectsOfType(cameras_);
  Camera* first = nullptr;
  for (Camera* c : cameras_) {
    if (!c->enabled()) continue;
    if (c->isMain) return c;
    if (!first) first = c;
  }
  return first;
}

namespace {
const Scene* shownBackdrop = nullptr;
}  // namespace

void WorldRenderer::SetBackdrop(const Scene* scene) noexcept { shownBackdrop = scene; }
const Scene* WorldRenderer::backdrop() noexcept { return shownBackdrop; }

void WorldRenderer::draw(Renderer& renderer, const Scene& running, UIRenderer* worldCanvases) {
  const Scene& scene = shownBackdrop ? *shownBackdrop : running;
  ++frame_;
  lastDrawn_ = 0;
  Camera* camera = findCamera(scene);
  if (!camera) return;
  WorldProjection view = WorldProjection::Of(*camera, renderer.width(), renderer.height());
  renderer.setClip(nullptr);
  drawSea(renderer, view);

  renderers_.clear();
  scene.findObjectsOfType(renderers_);
  items_.clear();
  int sequence = 0;
  for (MeshRenderer* r : renderers_) {
    ++sequence;
    if (!r->enabled()) continue;
    const Mesh* mesh = r->resolvedMesh();
    if (!mesh) continue;
    items_.push_back({r->transform().position().z - view.position.z, r->sortingOrder, sequence, r, mesh});
  }
  // Far to near along the world's depth axis; at one depth by sorting order, then in creation
  // order (a decoration made after its fish lies on it). Not by the distance along the view:
  // the camera rig turns a little towards its target, and that would order the play plane's
  // floor, rocks and weed by their x instead of by the sorting order they were given.
  std::sort(items_.begin(), items_.end(), [](const Item& x, const Item& y) {
    if (x.depth != y.depth) return x.depth > y.depth;
    if (x.sortingOrder != y.sortingOrder) return x.sortingOrder < y.sortingOrder;
    return x.sequence < y.sequence;
  });
  for (const Item& item : items_) drawItem(renderer, view, item);

  // Clocks of bursts no longer shown are dropped.
  std::erase_if(bursts_, [this](const BurstClock& b) { return b.lastFrame + 1 < frame_; });

  if (worldCanvases) {
    canvases_.clear();
    scene.findObjectsOfType(canvases_);
    for (const Canvas* c : canvases_) {
      if (c->renderMode == RenderMode::WorldSpace && c->enabled() && c->isRootCanvas()) worldCanvases->drawWorld(*c, view);
    }
    renderer.setClip(nullptr);
  }
}

void WorldRenderer::drawSea(Renderer& renderer, const WorldProjection& view) {
  // Horizontal bands, so the gradient can bend (a sea darkens faster near the surface).
  constexpr int kBands = 8;
  DrawVertex strip[(kBands + 1) * 2];
  int indices[kBands * 6];
  auto w = static_cast<float>(renderer.width()), h = static_cast<float>(renderer.height());
  float topY = view.worldYAtRow(0, 0), bottomY = view.worldYAtRow(h, 0);
  for (int i = 0; i <= kBands; ++i) {
    float f = static_cast<float>(i) / kBands;
    float worldY = topY + (bottomY - topY) * f;
    float t = std::pow(Mathf::InverseLerp(deepY, surfaceY, worldY), 1.4f);
    Color c = Color::Lerp(deepWater, shallowWater, t);
    for (int side = 0; side < 2; ++side) {
      DrawVertex& v = strip[i * 2 + side];
      v.x = side ? w : 0;
      v.y = h * f;
      v.r = ToByte(c.r);
      v.g = ToByte(c.g);
      v.b = ToByte(c.b);
      v.a = 255;
    }
  }
  for (int i = 0; i < kBands; ++i) {
    int a = i * 2;
    // The lower-left triangle first: each row is then laid from the left edge, and the
    // backend need not clear what these rows cover.
    int* q = indices + i * 6;
    q[0] = a;
    q[1] = a + 3;
    q[2] = a + 2;
    q[3] = a;
    q[4] = a + 1;
    q[5] = a + 3;
  }
  renderer.addTriangles(strip, (kBands + 1) * 2, indices, kBands * 6, 0);
}

const Mesh* WorldRenderer::hostBody(const MeshRenderer& r) {
  for (const Transform* t = r.transform().parent(); t; t = t->parent()) {
    if (const auto* host = t->gameObject().getComponent<MeshRenderer>()) {
      const Mesh* m = host->resolvedMesh();
      if (m && m->hasProfile) return m;
    }
  }
  return nullptr;
}

float WorldRenderer::activeTime(const MeshRenderer& r, float now) {
  uint64_t id = r.instanceId();
  for (BurstClock& b : bursts_) {
    if (b.id != id) continue;
    // Shown without a break since it started; a renderer hidden and shown again restarts.
    if (b.lastFrame + 1 < frame_) b.startTime = now;
    b.lastFrame = frame_;
    return now - b.startTime;
  }
  if (bursts_.capacity() == 0) bursts_.reserve(64);
  bursts_.push_back({id, frame_, now});
  return 0;
}

void WorldRenderer::drawItem(Renderer& renderer, const WorldProjection& view, const Item& item) {
  const MeshRenderer& r = *item.renderer;
  const Mesh& mesh = *item.mesh;
  const Transform& t = r.transform();
  Vector3 pos = t.position();
  float depth = view.depthOf(pos);
  if (depth < view.nearClip) return;

  const Material* material = r.currentMaterial();
  Color tint = material ? material->color() : Color::white();
  float dissolve = material ? material->GetFloat(kDissolveValue) : 0;
  if (dissolve >= 1 || tint.a <= 0) return;

  // Where the mesh's coordinates go in the world: origin plus one axis per coordinate.
  Vector3 scale = t.lossyScale();
  float ax = 0, ay = 0, bx = 0, by = 0;
  if (mesh.frame == MeshFrame::Creature) {
    float fx = 0, fy = 0, ux = 0, uy = 0;
    SideFrame(t, fx, fy, ux, uy);
    float sp = std::fabs(scale.z), sq = std::fabs(scale.y);
    ax = fx * sp;
    ay = fy * sp;
    bx = ux * sq;
    by = uy * sq;
  } else {
    Quaternion rot = t.rotation();
    Vector3 right = rot * Vector3::right(), up = rot * Vector3::up();
    ax = right.x * scale.x;
    ay = right.y * scale.x;
    bx = up.x * scale.y;
    by = up.y * scale.y;
  }

  // Off screen: skipped whole (a match keeps most of its fish out of view).
  float reach = (mesh.length * 0.8f + 0.6f) * std::max(std::hypot(ax, ay), std::hypot(bx, by));
  float px = 0, py = 0;
  if (!view.project(pos, px, py)) return;
  float pixelReach = reach * std::max(view.focalX, view.focalY) / depth;
  if (px + pixelReach < 0 || px - pixelReach > static_cast<float>(renderer.width()) || py + pixelReach < 0 ||
      py - pixelReach > static_cast<float>(renderer.height())) {
    return;
  }

  const Animator* animator = r.gameObject().getComponentInParent<Animator>();
  State state = StateOf(animator);
  float stateTime = animator ? animator->stateTime() : 0;
  float now = Time::time();
  uint64_t phaseId = animator ? animator->gameObject().instanceId() : r.gameObject().instanceId();
  float phase = static_cast<float>(phaseId % 997) * 0.713f;

  // Mesh coordinates to world x-y, then the animated object's body motion about its origin.
  Affine frame{ax, bx, ay, by, pos.x, pos.y};
  Affine world = frame;
  if (state != State::None) {
    const Transform& at = animator->transform();
    Vector3 apos = at.position();
    float fx = 0, fy = 0, ux = 0, uy = 0;
    SideFrame(at, fx, fy, ux, uy);
    float s = std::fabs(at.lossyScale().y);
    Affine side{fx * s, ux * s, fy * s, uy * s, apos.x, apos.y};
    world = side.after(BodyMotion(state, stateTime, phase, now)).after(side.inverse()).after(frame);
  }

  // Per-part motion.
  float wagAngle = 0.2f, wagSpeed = 9.0f, bend = 0.045f, fade = 1;
  float open = 0;
  switch (state) {
    case State::Attack:
      wagAngle = 0.3f;
      wagSpeed = 18;
      bend = 0.06f;
      open = BiteOpen(stateTime);
      break;
    case State::Poison:
      wagAngle = 0.12f;
      wagSpeed = 24;
      break;
    case State::Die:
      wagAngle = 0;
      bend = 0;
      break;
    case State::Sad:
      wagAngle = 0.1f;
      wagSpeed = 3;
      bend = 0.02f;
      break;
    case State::Dance:
      wagAngle = 0.3f;
      wagSpeed = 7.2f;
      break;
    default:
      break;
  }
  float burstTime = 0;
  if (mesh.motion == MeshMotion::Burst) {
    burstTime = animator ? stateTime : activeTime(r, now);
    if (burstTime >= 1.0f) return;
  }
  if (mesh.motion == MeshMotion::Shimmer || mesh.motion == MeshMotion::Waves) fade = 0.8f + 0.2f * std::sin(now * 0.9f + phase);

  const Mesh* host = mesh.onBody ? hostBody(r) : nullptr;
  BackendTexture texture = material && material->mainTexture ? renderer.textureFor(material->mainTexture) : 0;
  Color edge = material && material->HasProperty(kEdgeColor) ? material->GetColor(kEdgeColor) : Color(1.0f, 0.85f, 0.45f, 1);
  float length = std::max(0.1f, mesh.length);
  float swimClock = now * wagSpeed + phase;
  ++lastDrawn_;

  for (size_t pi = 0; pi < mesh.pieces.size(); ++pi) {
    const MeshPiece& piece = mesh.pieces[pi];
    if (piece.indexCount == 0) continue;
    Affine local;
    float alpha = tint.a * fade;
    switch (piece.part) {
      case MeshPart::Tail:
        local = Affine::About(piece.pivotP, piece.pivotQ, wagAngle * std::sin(swimClock), 0.9f + 0.1f * std::cos(swimClock), 1);
        break;
      case MeshPart::Fin:
        local = Affine::About(piece.pivotP, piece.pivotQ, 0.08f * std::sin(swimClock * 0.6f + 1), 1, 1);
        break;
      case MeshPart::Jaw:
        local = Affine::About(piece.pivotP, piece.pivotQ, -0.5f * open, 1, 1);
        break;
      case MeshPart::Mouth:
        if (open < 0.02f) continue;
        local = Affine::About(piece.pivotP, piece.pivotQ, -0.25f * open, 1, open);
        break;
      case MeshPart::Eye:
        if (state == State::Die) local = Affine::About(piece.pivotP, piece.pivotQ, 0, 1, 0.2f);
        break;
      case MeshPart::Body:
        if (mesh.motion == MeshMotion::Burst) {
          // A droplet flies out along its pivot, shrinks and fades; the centre splash swells.
          float k = Mathf::Clamp01(burstTime / 0.8f);
          float out = 1 - (1 - k) * (1 - k);
          bool centre = piece.pivotP == 0 && piece.pivotQ == 0;
          float s = centre ? 1 + 1.5f * out : 1 - 0.55f * k;
          local = Affine::About(0, 0, 0, s, s, piece.pivotP * out * 1.4f, piece.pivotQ * out * 1.4f - 0.3f * k * k);
          alpha *= 1 - SmoothStep(0.35f, 1.0f, burstTime);
        }
        break;
    }
    Affine m = world.after(local);
    bool textured = piece.textured && texture != 0;
    BackendTexture pieceTexture = textured ? texture : 0;
    // Nothing shades, tints or fades the piece: its colours go through as they are (the bytes
    // the conversion below would give back).
    bool ownColours = !textured && alpha == 1 && (!piece.tinted || (tint.r == 1 && tint.g == 1 && tint.b == 1));

    vertices_.resize(static_cast<size_t>(piece.vertexCount));
    for (int vi = 0; vi < piece.vertexCount; ++vi) {
      const MeshVertex& src = mesh.vertices[static_cast<size_t>(piece.firstVertex + vi)];
      float p = src.p, q = src.q;
      switch (mesh.motion) {
        case MeshMotion::Swim: {
          if (host) {
            float c = 0, h = 0;
            host->bodyAt(p, c, h);
            q = c + q * h;
          }
          float x = Mathf::Clamp01((length * 0.5f - p) / length);
          q += bend * length * x * x * FastSin(swimClock - x * 4);
          break;
        }
        case MeshMotion::Sway:
          p += 0.22f * q * q / length * FastSin(now * 1.3f + phase + q * 0.6f);
          break;
        case MeshMotion::Waves:
          if (q > -0.2f && q < 0.5f) q += 0.05f * FastSin(p * 1.1f + now * 1.7f);  // the surface line
          break;
        case MeshMotion::Shimmer:
          p += q * 0.03f * std::sin(now * 0.4f + phase);
          break;
        case MeshMotion::Wobble: {
          float w = 0.08f * std::sin(now * 8 + phase);
          p *= 1 + w;
          q *= 1 - w;
          break;
        }
        case MeshMotion::None:
        case MeshMotion::Burst:
          break;
      }
      float wx = 0, wy = 0;
      m.apply(p, q, wx, wy);
      DrawVertex& out = vertices_[static_cast<size_t>(vi)];
      if (!view.project({wx, wy, pos.z}, out.x, out.y)) {
        out.x = px;
        out.y = py;
      }
      out.u = src.u;
      out.v = src.v;
      if (ownColours) {
        out.r = src.r;
        out.g = src.g;
        out.b = src.b;
        out.a = src.a;
        continue;
      }
      float cr = src.r / 255.0f, cg = src.g / 255.0f, cb = src.b / 255.0f;
      if (textured) {
        // The texture carries the hue; the vertex keeps only its shading.
        float shade = 0.72f + 0.28f * std::max({cr, cg, cb});
        cr = cg = cb = shade;
      }
      if (piece.tinted) {
        cr *= tint.r;
        cg *= tint.g;
        cb *= tint.b;
      }
      out.r = ToByte(cr);
      out.g = ToByte(cg);
      out.b = ToByte(cb);
      out.a = ToByte(src.a / 255.0f * alpha);
    }
    const int* indices = mesh.indices.data() + piece.firstIndex;
    if (dissolve <= 0) {
      renderer.addTriangles(vertices_.data(), piece.vertexCount, indices, piece.indexCount, pieceTexture);
      continue;
    }

    // Dissolving: each triangle is split in four and the parts go in a blotchy order, those
    // about to go glowing.
    float cut = dissolve * 1.1f - 0.05f, glow = cut + 0.045f;
    triangles_.clear();
    auto emit = [&](const DrawVertex& d0, const DrawVertex& d1, const DrawVertex& d2, float cp, float cq, uint32_t salt) {
      float n = 0.7f * ValueNoise(cp / length * 9 + 13.1f, cq / length * 9 + 7.3f) + 0.3f * HashUnit(salt * 2654435761u + 17u);
      if (n < cut) return;
      size_t at = triangles_.size();
      triangles_.push_back(d0);
      triangles_.push_back(d1);
      triangles_.push_back(d2);
      if (n < glow) {
        for (size_t k = at; k < at + 3; ++k) {
          triangles_[k].r = ToByte(edge.r);
          triangles_[k].g = ToByte(edge.g);
          triangles_[k].b = ToByte(edge.b);
        }
      }
    };
    for (int i = 0; i + 2 < piece.indexCount; i += 3) {
      const MeshVertex& s0 = mesh.vertices[static_cast<size_t>(piece.firstVertex + indices[i])];
      const MeshVertex& s1 = mesh.vertices[static_cast<size_t>(piece.firstVertex + indices[i + 1])];
      const MeshVertex& s2 = mesh.vertices[static_cast<size_t>(piece.firstVertex + indices[i + 2])];
      const DrawVertex& d0 = vertices_[static_cast<size_t>(indices[i])];
      const DrawVertex& d1 = vertices_[static_cast<size_t>(indices[i + 1])];
      const DrawVertex& d2 = vertices_[static_cast<size_t>(indices[i + 2])];
      DrawVertex m01 = Midpoint(d0, d1), m12 = Midpoint(d1, d2), m20 = Midpoint(d2, d0);
      auto salt = static_cast<uint32_t>(piece.firstIndex + i) * 4u;
      float p01 = (s0.p + s1.p) / 2, q01 = (s0.q + s1.q) / 2, p12 = (s1.p + s2.p) / 2, q12 = (s1.q + s2.q) / 2;
      float p20 = (s2.p + s0.p) / 2, q20 = (s2.q + s0.q) / 2;
      emit(d0, m01, m20, (s0.p + p01 + p20) / 3, (s0.q + q01 + q20) / 3, salt);
      emit(m01, d1, m12, (p01 + s1.p + p12) / 3, (q01 + s1.q + q12) / 3, salt + 1);
      emit(m20, m12, d2, (p20 + p12 + s2.p) / 3, (q20 + q12 + s2.q) / 3, salt + 2);
      emit(m01, m12, m20, (p01 + p12 + p20) / 3, (q01 + q12 + q20) / 3, salt + 3);
    }
    if (triangles_.empty()) continue;
    if (sequence_.size() < triangles_.size()) {
      size_t from = sequence_.size();
      sequence_.resize(triangles_.size());
      for (size_t i = from; i < sequence_.size(); ++i) sequence_[i] = static_cast<int>(i);
    }
    int count = static_cast<int>(triangles_.size());
    renderer.addTriangles(triangles_.data(), count, sequence_.data(), count, pieceTexture);
  }
}

}  // namespace engine
