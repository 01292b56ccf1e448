#pragma once
#include <array>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

/// One argument of a bus message (the boxed values the senders pass).
using MsgArg = std::variant<std::monostate, bool, int, float, double, std::string>;
/// A message's argument array.
using MsgArgs = std::vector<MsgArg>;

/// The shared empty argument array that senders pass when a message has no arguments.
const MsgArgs& EmptyArgs();

/// A bus callback bound to a target object and one of its member functions. Two callbacks made
/// for the same target and method compare equal, so a handler can be unregistered with a fresh
/// callback object.
class BroadcastCallBack {
 public:
  template <class T>
  BroadcastCallBack(T* target, void (T::*method)(const MsgArgs&)) : target_(target), thunk_(&Thunk<T>) {
    static_assert(sizeof(method) <= sizeof(method_), "member function pointer too large");
    std::memcpy(method_.data(), &method, sizeof(method));
  }

  void operator()(const MsgArgs& objs) const { thunk_(target_, method_.data(), objs); }

  bool operator==(const BroadcastCallBack& o) const {
    // The thunk identifies the target's class, the bytes the member function.
    return target_ == o.target_ && thunk_ == o.thunk_ && method_ == o.method_;
  }

 private:
  using ThunkFn = void (*)(void* target, const unsigned char* method, const MsgArgs& objs);

  template <class T>
  static void Thunk(void* target, const unsigned char* method, const MsgArgs& objs) {
    void (T::*fn)(const MsgArgs&);
    std::memcpy(&fn, method, sizeof(fn));
    (static_cast<T*>(target)->*fn)(objs);
  }

  void* target_;
  ThunkFn thunk_;
  std::array<unsigned char, 2 * sizeof(void*)> method_{};
};
