/*
 * Keeps one process-wide table of typed values in memory and mirrors it to a single JSON file.
 * Open takes the folder lock, then reads and parses the file, and either adopts its values or
 * moves the damaged file aside. Setters and deletes touch memory only and raise a revision number.
 * Save compares that number with the one noted at the last load or save and rewrites the file only
 * when they differ.
 */
#include "engine/prefs/Preferences.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/FolderLock.h"
#include "engine/prefs/PrefsFile.h"

namespace engine {

namespace {

// A preferences file is a few kilobytes; anything this large is not one, and reading it whole
// would only cost memory.
constexpr size_t kMaxFileBytes = size_t{16} << 20;

struct PrefsState {
  PrefsValues values;
  std::string file;
  bool open = false;
  // The damaged file could not be moved aside: saving would overwrite the player's data.
  bool saveBlocked = false;
  // Another process writes this folder: it saves the whole store too, and the later save of
  // two would silently undo the other's changes (a session counter going back).
  bool readOnly = false;
  FolderLock writerLock;
  bool saveErrorReported = false;
  // Rises with each change and is not reset by Open or Close, so a number remembered earlier never
  // comes round again for a different store.
  uint64_t revision = 0;
  // The revision at the last load, save or close; while both are equal, Save has nothing to write.
  uint64_t savedRevision = 0;
};

PrefsState& S() {
  static PrefsState s;
  return s;
}

std::string ErrorText(int err) { return std::generic_category().message(err); }

// Only for keys already checked to be valid UTF-8 (JSON escaping cannot fail on those).
std::string Quote(std::string_view key) { return nlohmann::json(std::string(key)).dump(); }

enum class ReadResult { Read, Missing, Failed };

// Only ENOENT counts as Missing, the normal first start. On Failed, `error` holds a clause that
// SetAside fits into its log line.
ReadResult ReadWholeFile(const std::string& file, std::string& bytes, std::string& error) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    error = fmt::format("it cannot be opened: {}", ErrorText(errno));
    return ReadResult::Failed;
  }
  bytes.clear();
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal arrived before any byte was read, so trying again loses nothing.
      if (errno == EINTR) continue;
      error = fmt::format("it cannot be read: {}", ErrorText(errno));
      ::close(fd);
      return ReadResult::Failed;
    }
    // Checked before appending, so `bytes` never outgrows the limit: 16777216 bytes are accepted,
    // one more is refused.
    if (bytes.size() + static_cast<size_t>(n) > kMaxFileBytes) {
      error = fmt::format("it is larger than {} MiB", kMaxFileBytes >> 20);
      ::close(fd);
      return ReadResult::Failed;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadResult::Read;
}

// After a successful move the path is free and the next save creates a new file there. Otherwise
// saveBlocked makes Save refuse until Close clears it.
void SetAside(PrefsState& s, const std::string& what) {
  std::string moveError;
  if (std::optional<std::string> moved = MoveFileAside(s.file, moveError)) {
    Log::Error(fmt::format("Preferences: cannot use {}: {}; moved it to {} and started from defaults", s.file,
                           what, *moved));
    return;
  }
  s.saveBlocked = true;
  Log::Error(
      fmt::format("Preferences: cannot use {}: {}; it could not be moved aside ({}), so it is left in place, "
                  "defaults apply and nothing is saved until the next start",
                  s.file, what, moveError));
}

// A different kind is a change even for equal numbers: the float 1.0 replaces the int 1.
bool SameValue(const PrefsValue& a, const PrefsValue& b) {
  if (a.index() != b.index()) return false;
  // Bitwise for floats: 0.0 == -0.0, yet storing -0.0 over 0.0 is a change.
  if (const float* f = std::get_if<float>(&a))
    return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

// The shared end of all setters; `setter` only names the caller in the error. A bad key must be
// stopped here, because JSON escaping would throw on it later, in the middle of a save.
void Put(std::string_view setter, std::string_view key, PrefsValue value) {
  PrefsState& s = S();
  if (!PrefsFile::IsValidUtf8(key)) {
    Log::Error(fmt::format("Preferences.{}: the key is not valid UTF-8; nothing is stored", setter));
    return;
  }
  auto it = s.values.find(key);
  if (it == s.values.end()) {
    s.values.emplace(std::string(key), std::move(value));
  } else if (SameValue(it->second, value)) {
    // Storing the same value again leaves the revision alone and so causes no write.
    return;
  } else {
    it->second = std::move(value);
  }
  ++s.revision;
}

// Null means either no such key or a value of another kind. The pointer leads into the table, so
// callers copy the value before anything can change it.
template <class T>
const T* Find(std::string_view key) {
  const PrefsState& s = S();
  auto it = s.values.find(key);
  return it == s.values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

bool Preferences::Open(const std::string& folder) {
  // The old store must be saved before its values and path are overwritten below.
  Close();
  assert(!folder.empty() &&
         "Preferences::Open needs the storage folder; pass Application::persistentDataPath()");
  if (folder.empty()) return false;
  PrefsState& s = S();
  // The store is what the folder holds: values written while no folder was open belong to
  // nobody's file and must not leak into this one.
  s.values.clear();
  s.file = (std::filesystem::path(folder) / kFileName).string();
  s.open = true;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);  // a failure shows at the first save
  // Locking opens the folder itself, so this has to follow its creation.
  s.writerLock = FolderLock(folder);
  if (s.writerLock.held()) {
    // The one writer of the folder: temporary files there are from a killed save or download.
    RemoveAtomicWriteLeftoversIn(folder);
  } else if (s.writerLock.busy()) {
    s.readOnly = true;
    Log::Warning(fmt::format("Preferences: another process is writing {}; this one runs without saving the settings",
                             folder));
  }

  std::string bytes;
  std::string what;
  bool ok = true;
  switch (ReadWholeFile(s.file, bytes, what)) {
    case ReadResult::Missing: break;
    case ReadResult::Failed: ok = false; break;
    case ReadResult::Read:
      if (std::optional<PrefsValues> values = PrefsFile::Parse(bytes, what)) {
        s.values = std::move(*values);
      } else {
        ok = false;
      }
      break;
  }
  if (!ok) SetAside(s, what);
  // Loading bypasses Put, so the revision has not moved; noting it here keeps a mere load from
  // causing a save.
  s.savedRevision = s.revision;
  return ok;
}

void Preferences::Close() {
  PrefsState& s = S();
  if (!s.open) return;
  // Has to come first: Save needs the values, path and flags that the next lines clear.
  Save();
  s.values.clear();
  s.file.clear();
  s.open = false;
  s.saveBlocked = false;
  s.readOnly = false;
  // Released after the save, so the next process to get the lock finds the finished file.
  s.writerLock.release();
  s.saveErrorReported = false;
  s.savedRevision = s.revision;
}

bool Preferences::IsWriter() noexcept { return S().open && !S().readOnly; }

bool Preferences::IsOpen() noexcept { return S().open; }

// The reference is to the shared state: a later Open or Close changes the text behind it.
const std::string& Preferences::filePath() noexcept { return S().file; }

int Preferences::GetInt(std::string_view key, int defaultValue) {
  const int* value = Find<int>(key);
  return value ? *value : defaultValue;
}

void Preferences::SetInt(std::string_view key, int value) { Put("SetInt", key, value); }

float Preferences::GetFloat(std::string_view key, float defaultValue) {
  const float* value = Find<float>(key);
  return value ? *value : defaultValue;
}

void Preferences::SetFloat(std::string_view key, float value) {
  // JSON has no NaN or infinity. They would be written as null, which Parse refuses at the next
  // start, and the whole file with it.
  if (!std::isfinite(value)) {
    Log::Error(fmt::format("Preferences.SetFloat: {} cannot be stored for {}; the key keeps its value", value,
                           PrefsFile::IsValidUtf8(key) ? Quote(key) : "a key that is not valid UTF-8"));
    return;
  }
  Put("SetFloat", key, value);
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
  const std::string* value = Find<std::string>(key);
  return value ? *value : std::string(defaultValue);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  if (!PrefsFile::IsValidUtf8(value)) {
    Log::Error(
        fmt::format("Preferences.SetString: the value for {} is not valid UTF-8; the key keeps its value",
                    PrefsFile::IsValidUtf8(key) ? Quote(key) : "a key that is not valid UTF-8"));
    return;
  }
  Put("SetString", key, std::string(value));
}

// Ignores the kind, so this can be true while GetInt still returns its default.
bool Preferences::HasKey(std::string_view key) { return S().values.find(key) != S().values.end(); }

void Preferences::DeleteKey(std::string_view key) {
  PrefsState& s = S();
  auto it = s.values.find(key);
  if (it == s.values.end()) return;
  s.values.erase(it);
  ++s.revision;
}

void Preferences::DeleteAll() {
  PrefsState& s = S();
  if (s.values.empty()) return;
  s.values.clear();
  ++s.revision;
}

bool Preferences::Save() {
  PrefsState& s = S();
  if (!s.open || s.saveBlocked || s.readOnly) return false;
  // Loaded at revision 5, two changes make it 7; the first Save writes and notes 7, a second
  // returns here without touching the disk.
  if (s.revision == s.savedRevision) return true;
  std::string error;
  // A failed flush of the folder counts as failure too, though the new file is in place; the
  // revision stays unsaved and the next Save writes it again.
  if (!WriteFileAtomically(s.file, PrefsFile::Serialize(s.values), &error)) {
    if (!s.saveErrorReported) Log::Error(fmt::format("Preferences: cannot save: {}", error));
    s.saveErrorReported = true;
    return false;
  }
  s.saveErrorReported = false;
  s.savedRevision = s.revision;
  return true;
}

uint64_t Preferences::Revision() noexcept { return S().revision; }

}  // namespace engine
