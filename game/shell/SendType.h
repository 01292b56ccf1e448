#pragma once
#include <cstdint>

/// Kinds of message on the bus. There is no kind with value 0.
enum class SendType : int32_t {
  LoadingProgress = 1,
  LangChange = 2,
  Lose = 3,
  Win = 4,
  Init = 5,
  Play = 6,
  HalfTime = 7,
  HalfTimeReturn = 8,
  Continue = 9,
  ResetResource = 10,
};

/// The kind's name as written in the code ("Init", "Play", ...), for logs and the events file.
const char* SendTypeName(SendType type);
