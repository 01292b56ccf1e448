// Composes one of the game's songs and writes it as MP3: four layers that fit together
// (rhythm; bass and chords; arpeggio; lead) and their full mix, each exactly one 30 s loop.
//
//   songgen NAME OUT_DIR   ->  OUT_DIR/NAME1.mp3 ... NAME4.mp3 and OUT_DIR/NAME.mp3
//
// Everything is synthesised from a fixed plan with a fixed seed, so a build always makes the
// same music. Notes that ring past the end of the loop wrap around to its start, so each layer
// loops without a click, and the layers sum exactly to the full mix.
#include <lame/lame.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Plan {
  const char* name;
  double bpm;
  int bars;
  int root;                   // MIDI note of the key's tonic (bass octave)
  std::array<int, 7> scale;   // semitones above the tonic
  std::vector<int> chords;    // scale degree of each chord
  int barsPerChord;
  uint32_t seed;
};

const std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};
const std::array<int, 7> kDorian = {0, 2, 3, 5, 7, 9, 10};

const Plan kPlans[] = {
    {"Reef", 128, 16, 45, kMinor, {0, 5, 2, 6}, 2, 0x5EEF},   // A minor: i VI III VII
    {"Abyss", 120, 15, 38, kMinor, {0, 3, 5, 4, 0}, 3, 0xAB55},  // D minor: i iv VI v i
    {"Tide", 96, 12, 40, kDorian, {0, 6, 3, 4}, 3, 0x71DE},    // E dorian: i VII IV V
};

struct Buffer {
  std::vector<float> l, r;
  explicit Buffer(size_t n) : l(n, 0.0f), r(n, 0.0f) {}
  size_t size() const { return l.size(); }
  // Adds a sample at an absolute position; past the end it wraps so the loop is seamless.
  void add(size_t i, float v, float pan) {
    i %= size();
    l[i] += v * (1.0f - pan) * 0.5f * 2.0f * 0.7071f;
    r[i] += v * (1.0f + pan) * 0.5f * 2.0f * 0.7071f;
  }
};

struct Rng {
  uint32_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  float noise() { return static_cast<float>(next() & 0xFFFFFF) / 8388608.0f - 1.0f; }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

double Hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// A one-pole low-pass, enough to round off saw and square waves.
struct LowPass {
  float a, y = 0;
  explicit LowPass(double cutoff) : a(static_cast<float>(1.0 - std::exp(-2.0 * kPi * cutoff / kRate))) {}
  float operator()(float x) { return y += a * (x - y); }
};

float Saw(double phase) { return static_cast<float>(2.0 * (phase - std::floor(phase + 0.5))); }
float Square(double phase) { return phase - std::floor(phase) < 0.5 ? 1.0f : -1.0f; }
float Triangle(double phase) { return 1.0f - 4.0f * std::fabs(static_cast<float>(phase - std::floor(phase + 0.5))); }

// Attack-release envelope for a note of `length` seconds.
float Envelope(double t, double length, double attack, double release) {
  if (t < attack) return static_cast<float>(t / attack);
  if (t < length) return 1.0f;
  double after = t - length;
  return after < release ? static_cast<float>(1.0 - after / release) : 0.0f;
}

class Composer {
 public:
  explicit Composer(const Plan& p)
      : plan_(p),
        beat_(60.0 / p.bpm),
        length_(static_cast<size_t>(std::llround(p.bars * 4 * beat_ * kRate))),
        rng_{p.seed} {}

  size_t length() const { return length_; }

  // The notes of the chord on a bar: the triad built on its scale degree.
  std::array<int, 3> chord(int bar, int octave) const {
    int degree = plan_.chords[static_cast<size_t>(bar / plan_.barsPerChord) % plan_.chords.size()];
    std::array<int, 3> notes{};
    for (int k = 0; k < 3; ++k) notes[static_cast<size_t>(k)] = note(degree + 2 * k, octave);
    return notes;
  }
  int note(int degree, int octave) const {
    int wrapped = ((degree % 7) + 7) % 7;
    int octaves = (degree - wrapped) / 7;
    return plan_.root + 12 * (octave + octaves) + plan_.scale[static_cast<size_t>(wrapped)];
  }
  size_t at(double beats) const { return static_cast<size_t>(std::llround(beats * beat_ * kRate)); }

  void rhythm(Buffer& b) {
    const int sixteenths = plan_.bars * 16;
    for (int s = 0; s < sixteenths; ++s) {
      int inBar = s % 16;
      double beats = s / 4.0;
      bool fill = (s / 16) % 4 == 3;  // every fourth bar gets a busier ending
      if (inBar == 0 || inBar == 8 || (inBar == 10 && plan_.bpm > 100) || (fill && inBar == 14)) kick(b, at(beats));
      if (inBar == 4 || inBar == 12 || (fill && (inBar == 13 || inBar == 15))) snare(b, at(beats));
      if (inBar % 2 == 0) hat(b, at(beats), inBar == 6 || inBar == 14, inBar % 4 == 2 ? 0.3f : -0.2f);
    }
  }

  void bassAndChords(Buffer& b) {
    for (int bar = 0; bar < plan_.bars; ++bar) {
      auto low = chord(bar, 0);
      // Bass: root on the eighths, the fifth on the last one of the bar.
      for (int e = 0; e < 8; ++e) {
        int n = e == 7 ? low[2] - 12 : low[0] - 12;
        tone(b, at(bar * 4 + e * 0.5), 0.42 * beat_, Hz(n), 0.34f, 0.0f, Voice::Bass);
      }
      auto pad = chord(bar, 1);
      for (size_t k = 0; k < 3; ++k) {
        tone(b, at(bar * 4.0), 4 * beat_ * 0.98, Hz(pad[k]), 0.07f, k == 0 ? -0.5f : (k == 1 ? 0.0f : 0.5f),
             Voice::Pad);
      }
    }
  }

  void arpeggio(Buffer& b) {
    static const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};  // up and down the chord, 3 = octave
    for (int bar = 0; bar < plan_.bars; ++bar) {
      auto c = chord(bar, 2);
      for (int s = 0; s < 16; ++s) {
        int idx = order[s % 8];
        int n = idx == 3 ? c[0] + 12 : c[static_cast<size_t>(idx)];
        float pan = (s % 2 == 0) ? -0.45f : 0.45f;
        tone(b, at(bar * 4 + s * 0.25), 0.2 * beat_, Hz(n), 0.12f, pan, Voice::Pluck);
      }
    }
  }

  void lead(Buffer& b) {
    // A two-bar motif, reused on every chord with its strong notes moved onto the chord.
    struct Step {
      double start, length;
      int degree;
    };
    static const double rhythms[3][6][2] = {
        {{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 1.5}, {4, 1}, {5, 2.5}},
        {{0, 0.5}, {0.5, 0.5}, {1, 1}, {2.5, 1.5}, {4, 2}, {6, 1.5}},
        {{0, 1.5}, {1.5, 0.5}, {2, 1}, {3, 1}, {4.5, 1.5}, {6, 1.5}},
    };
    const auto& rhythm = rhythms[rng_.below(3)];
    std::vector<Step> motif;
    int degree = 4;
    for (const auto& r : rhythm) {
      degree = std::clamp(degree + rng_.below(5) - 2, 0, 9);
      motif.push_back({r[0], r[1], degree});
    }
    for (int bar = 0; bar + 1 < plan_.bars + 1; bar += 2) {
      bool answer = (bar / 2) % 2 == 1;
      int chordDegree = plan_.chords[static_cast<size_t>(bar / plan_.barsPerChord) % plan_.chords.size()];
      for (size_t k = 0; k < motif.size(); ++k) {
        const Step& st = motif[k];
        if (bar * 4 + st.start >= plan_.bars * 4) break;
        int d = st.degree + (answer && k + 1 == motif.size() ? -2 : 0);
        if (k == 0 || st.length >= 1.5) {
          // Strong notes sit on the chord: its root, third or fifth nearest the motif's note.
          int best = chordDegree;
          for (int cand : {chordDegree, chordDegree + 2, chordDegree + 4, chordDegree + 7, chordDegree + 9}) {
            if (std::abs(cand - d) < std::abs(best - d)) best = cand;
          }
          d = best;
        }
        tone(b, at(bar * 4 + st.start), st.length * beat_ * 0.9, Hz(note(d, 2)), 0.2f, 0.1f, Voice::Lead);
      }
    }
  }

 private:
  enum class Voice { Bass, Pad, Pluck, Lead };

  void tone(Buffer& b, size_t start, double length, double freq, float amp, float pan, Voice v) {
    double release = v == Voice::Pad ? 0.25 : (v == Voice::Lead ? 0.12 : 0.03);
    double attack = v == Voice::Pad ? 0.12 : (v == Voice::Lead ? 0.015 : 0.004);
    double ring = v == Voice::Pluck ? 0.35 : length + release;
    size_t n = static_cast<size_t>(ring * kRate);
    LowPass lp(v == Voice::Bass ? 700 : (v == Voice::Pad ? 1400 : 5000));
    double phase = 0, phase2 = 0.25;
    for (size_t i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / kRate;
      float s = 0;
      switch (v) {
        case Voice::Bass:
          s = lp(Saw(phase) * 0.7f + Square(phase) * 0.3f) * Envelope(t, length, attack, release);
          break;
        case Voice::Pad:
          s = lp(Saw(phase) + Saw(phase2)) * 0.5f * Envelope(t, length, attack, release);
          break;
        case Voice::Pluck:
          s = lp(Square(phase) * 0.5f + Triangle(phase)) * 0.6f * static_cast<float>(std::exp(-t / 0.11)) *
              std::min(1.0f, static_cast<float>(t / attack));
          break;
        case Voice::Lead: {
          double vibrato = t > 0.15 ? 0.004 * std::sin(2 * kPi * 5.5 * t) : 0.0;
          s = (Triangle(phase) * 0.6f + static_cast<float>(std::sin(2 * kPi * phase)) * 0.4f) *
              Envelope(t, length, attack, release);
          phase += freq * vibrato / kRate;
          break;
        }
      }
      b.add(start + i, s * amp, pan);
      phase += freq / kRate;
      phase2 += freq * 1.006 / kRate;  // the pad's second oscillator, slightly detuned
    }
  }

  void kick(Buffer& b, size_t start) {
    double phase = 0;
    for (size_t i = 0; i < static_cast<size_t>(0.4 * kRate); ++i) {
      double t = static_cast<double>(i) / kRate;
      double f = 45 + 90 * std::exp(-t / 0.04);
      phase += f / kRate;
      b.add(start + i, static_cast<float>(std::sin(2 * kPi * phase) * std::exp(-t / 0.16)) * 0.55f, 0.0f);
    }
  }

  void snare(Buffer& b, size_t start) {
    float prev = 0;
    for (size_t i = 0; i < static_cast<size_t>(0.25 * kRate); ++i) {
      double t = static_cast<double>(i) / kRate;
      float n = rng_.noise();
      float hp = n - prev;  // crude high-pass: the noise's difference
      prev = n;
      float body = static_cast<float>(std::sin(2 * kPi * 190 * t) * std::exp(-t / 0.05));
      b.add(start + i, (hp * 0.25f * static_cast<float>(std::exp(-t / 0.09)) + body * 0.3f), 0.05f);
    }
  }

  void hat(Buffer& b, size_t start, bool open, float pan) {
    float prev = 0;
    double decay = open ? 0.12 : 0.028;
    for (size_t i = 0; i < static_cast<size_t>((open ? 0.35 : 0.09) * kRate); ++i) {
      double t = static_cast<double>(i) / kRate;
      float n = rng_.noise();
      float hp = n - prev;
      prev = n;
      b.add(start + i, hp * 0.09f * static_cast<float>(std::exp(-t / decay)), pan);
    }
  }

  const Plan& plan_;
  double beat_;
  size_t length_;
  Rng rng_;
};

bool WriteMp3(const std::filesystem::path& path, const Buffer& b, float gain) {
  lame_global_flags* lame = lame_init();
  if (!lame) return false;
  lame_set_in_samplerate(lame, kRate);
  lame_set_out_samplerate(lame, kRate);
  lame_set_num_channels(lame, 2);
  lame_set_brate(lame, 128);
  lame_set_quality(lame, 5);
  lame_set_bWriteVbrTag(lame, 1);  // the info frame tells decoders the exact length (gapless loops)
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    return false;
  }
  FILE* out = std::fopen(path.string().c_str(), "wb+");
  if (!out) {
    lame_close(lame);
    return false;
  }
  constexpr size_t kChunk = 8192;
  std::vector<float> l(kChunk), r(kChunk);
  std::vector<unsigned char> mp3(kChunk * 5 / 4 + 7200);
  bool ok = true;
  for (size_t pos = 0; pos < b.size() && ok; pos += kChunk) {
    size_t n = std::min(kChunk, b.size() - pos);
    for (size_t i = 0; i < n; ++i) {
      l[i] = std::clamp(b.l[pos + i] * gain, -1.0f, 1.0f);
      r[i] = std::clamp(b.r[pos + i] * gain, -1.0f, 1.0f);
    }
    int bytes = lame_encode_buffer_ieee_float(lame, l.data(), r.data(), static_cast<int>(n), mp3.data(),
                                              static_cast<int>(mp3.size()));
    ok = bytes >= 0 && std::fwrite(mp3.data(), 1, static_cast<size_t>(bytes), out) == static_cast<size_t>(bytes);
  }
  int bytes = lame_encode_flush(lame, mp3.data(), static_cast<int>(mp3.size()));
  ok = ok && bytes >= 0 && std::fwrite(mp3.data(), 1, static_cast<size_t>(bytes), out) == static_cast<size_t>(bytes);
  if (ok) lame_mp3_tags_fid(lame, out);
  ok = std::fclose(out) == 0 && ok;
  lame_close(lame);
  return ok;
}

}  // namespace

// The buttons' click: 60 ms of a high tone over a short tick, falling away fast.
Buffer Click() {
  Buffer b(static_cast<size_t>(kRate * 60 / 1000));
  uint32_t noise = 12345;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    noise = noise * 1664525u + 1013904223u;
    const double tick = (static_cast<double>(noise >> 8) / 8388608.0 - 1.0) * std::exp(-t * 900.0);
    const double tone = std::sin(2.0 * kPi * 1750.0 * t) * std::exp(-t * 70.0);
    const auto v = static_cast<float>(0.55 * tone + 0.35 * tick);
    b.l[i] = v;
    b.r[i] = v;
  }
  return b;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--click") {
    std::filesystem::path dir = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!WriteMp3(dir / "click.mp3", Click(), 1.0f)) {
      std::fprintf(stderr, "songgen: cannot write %s\n", (dir / "click.mp3").string().c_str());
      return 1;
    }
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: songgen NAME OUT_DIR | songgen --click OUT_DIR\n");
    return 2;
  }
  const Plan* plan = nullptr;
  for (const Plan& p : kPlans) {
    if (std::string(argv[1]) == p.name) plan = &p;
  }
  if (!plan) {
    std::fprintf(stderr, "songgen: no song called %s\n", argv[1]);
    return 2;
  }
  std::filesystem::path dir = argv[2];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);

  Composer composer(*plan);
  std::vector<Buffer> layers(4, Buffer(composer.length()));
  composer.rhythm(layers[0]);
  composer.bassAndChords(layers[1]);
  composer.arpeggio(layers[2]);
  composer.lead(layers[3]);

  Buffer mix(composer.length());
  for (const Buffer& layer : layers) {
    for (size_t i = 0; i < mix.size(); ++i) {
      mix.l[i] += layer.l[i];
      mix.r[i] += layer.r[i];
    }
  }
  // One gain for every file, set by the full mix, so that the layers still add up to it.
  float peak = 0;
  for (size_t i = 0; i < mix.size(); ++i) peak = std::max({peak, std::fabs(mix.l[i]), std::fabs(mix.r[i])});
  float gain = peak > 0 ? 0.89f / peak : 1.0f;

  for (int k = 0; k < 4; ++k) {
    auto path = dir / (std::string(plan->name) + std::to_string(k + 1) + ".mp3");
    if (!WriteMp3(path, layers[static_cast<size_t>(k)], gain)) {
      std::fprintf(stderr, "songgen: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  auto full = dir / (std::string(plan->name) + ".mp3");
  if (!WriteMp3(full, mix, gain)) {
    std::fprintf(stderr, "songgen: cannot write %s\n", full.string().c_str());
    return 1;
  }
  std::printf("songgen: %s, %.1f s, %d bars at %.0f bpm\n", plan->name, static_cast<double>(composer.length()) / kRate,
              plan->bars, plan->bpm);
  return 0;
}
