#pragma once
// A component that writes every hook it receives into a shared journal, for tests that check
// which hooks run and in what order.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace test {

struct HookJournal {
  std::vector<std::string> entries;
  void add(const std::string& who, const std::string& hook) {
    entries.push_back(who.empty() ? hook : who + "." + hook);
  }
  /// How often one entry was written, e.g. "p.update".
  [[nodiscard]] int count(const std::string& entry) const {
    int n = 0;
    for (const auto& e : entries) n += e == entry ? 1 : 0;
    return n;
  }
  void clear() { entries.clear(); }
};

class HookRecorder : public engine::Component {
 public:
  HookRecorder(HookJournal* journal, std::string tag = {}) : journal_(journal), tag_(std::move(tag)) {}

 protected:
  void awake() override { note("awake"); }
  void onEnable() override { note("onEnable"); }
  void start() override { note("start"); }
  void fixedUpdate() override { note("fixedUpdate"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("lateUpdate"); }
  void onDisable() override { note("onDisable"); }
  void onDestroy() override { note("onDestroy"); }

 private:
  void note(const char* hook) { journal_->add(tag_, hook); }
  HookJournal* journal_;
  std::string tag_;
};

}  // namespace test
