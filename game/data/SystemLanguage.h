#pragma once

/// The languages the device can report as its system language.
enum class SystemLanguage {
  Unknown,
  English,
  Chinese,
  ChineseSimplified,
  ChineseTraditional,
  Japanese,
  Korean,
  French,
  German,
  Spanish,
  Portuguese,
  Russian,
};
