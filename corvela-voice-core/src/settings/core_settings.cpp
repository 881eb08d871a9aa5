/*
 * Builds the settings record from a file, or from defaults that depend on the installed memory.
 * read_core_settings() reads the bytes, checks that they are UTF-8 and hands them to
 * parse_core_settings(), which lays the stored values over a copy of the defaults. Both stored
 * shapes, object and array, end in read_field(), which knows a field by its index in kFields.
 */
#include "settings/core_settings.h"

#include <fcntl.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "settings/strict_json.h"
#include "text/unicode_text.h"

namespace corvela_voice_core {
namespace {

using nlohmann::json;

// The position is the field's number: it selects the case in read_field() and the place in the
// array form. "stt_mode" stands at 4 and is handled by case 4, so a reordering here must be
// repeated there.
constexpr std::array<std::string_view, 11> kFields{
    "model_id",        "language",         "insert_mode",     "history_enabled", "stt_mode", "cloud_stt_provider",
    "enhance_enabled", "enhance_provider", "launch_at_login", "mic_device",      "hotkey"};

// The type is tested first because get() throws on a value of another type. On false, `out` is
// left as it was.
bool read_text(const json& value, std::string& out) {
  if (!value.is_string()) return false;
  out = value.get<std::string>();
  return true;
}

// Only true and false count; the number 1 and the string "true" are refused.
bool read_flag(const json& value, bool& out) {
  if (!value.is_boolean()) return false;
  out = value.get<bool>();
  return true;
}

// Stores one field's value; false when the value is not of the field's kind.
bool read_field(std::size_t field, const json& value, CoreSettings& settings) {
  switch (field) {
    case 0: return read_text(value, settings.model_id);
    case 1: return read_text(value, settings.language);
    case 2:
      // The comparison holds only for a JSON string with exactly this spelling, so "paste" or a
      // number makes the field invalid.
      if (value == "Paste") settings.insert_mode = InsertMode::Paste;
      else if (value == "Type") settings.insert_mode = InsertMode::Type;
      else return false;
      return true;
    case 3: return read_flag(value, settings.history_enabled);
    case 4:
      if (value == "local") settings.stt_mode = SttMode::Local;
      else if (value == "cloud") settings.stt_mode = SttMode::Cloud;
      else return false;
      return true;
    case 5: return read_text(value, settings.cloud_stt_provider);
    case 6: return read_flag(value, settings.enhance_enabled);
    case 7: return read_text(value, settings.enhance_provider);
    case 8: return read_flag(value, settings.launch_at_login);
    case 9:
      // Null is a valid stored value that clears the device, whereas a missing key keeps the one
      // from the defaults.
      if (value.is_null()) settings.mic_device.reset();
      else if (value.is_string()) settings.mic_device = value.get<std::string>();
      else return false;
      return true;
    case 10: return read_text(value, settings.hotkey);
    default: return false;
  }
}

std::optional<std::size_t> field_index(std::string_view key) {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i] == key) return i;
  }
  return std::nullopt;
}

// The file's bytes, or none when it cannot be opened or read (a folder cannot be read).
std::optional<std::string> read_whole_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (true) {
    // One read may return less than the buffer holds, so the loop goes on until read() gives 0,
    // the end of the file. A call interrupted by a signal is repeated.
    const ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

std::string default_hotkey() { return "Control+Shift+Space"; }

}  // namespace

// Both ids returned here are entries of kVoiceModelCatalog; a renamed entry must be changed here
// too.
std::string default_model_for_memory(std::optional<std::uint64_t> total_bytes) {
  constexpr std::uint64_t kHalfGiB = 512ull << 20;
  if (total_bytes && *total_bytes != 0) {
    // Adding half a GiB before the shift rounds to the nearest: 15.5 GiB becomes 16 and gets the
    // large model, 15.4 GiB becomes 15 and gets the small one.
    const auto gib = static_cast<std::uint32_t>((*total_bytes + kHalfGiB) >> 30);
    if (gib < 16) return "small-q8_0";
  }
  return "large-v3-turbo-q5_0";
}

std::optional<std::uint64_t> installed_memory_bytes() {
  struct sysinfo info{};
  if (sysinfo(&info) != 0) return std::nullopt;
  // totalram counts units of mem_unit bytes. The cast comes first so that the product is formed in
  // 64 bits.
  return static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
}

// The fields not set here keep their initial values from the struct, with no microphone chosen.
CoreSettings default_core_settings_for(std::optional<std::uint64_t> total_bytes) {
  CoreSettings settings;
  settings.model_id = default_model_for_memory(total_bytes);
  settings.language = "es";
  settings.cloud_stt_provider = "openai";
  settings.enhance_provider = "openai";
  settings.hotkey = default_hotkey();
  return settings;
}

CoreSettings default_core_settings() { return default_core_settings_for(installed_memory_bytes()); }

std::optional<CoreSettings> parse_core_settings(std::string_view text, const CoreSettings& defaults) {
  auto parsed = parse_strict_json(text);
  if (!parsed) return std::nullopt;
  // Values go into a copy, so a wrong one found halfway leaves no partly filled record behind.
  CoreSettings settings = defaults;
  const json& value = parsed->value;
  if (value.is_object()) {
    // Only the record's own keys count; any other key is passed over with its value, even
    // when it is repeated.
    for (const auto& key : parsed->repeated_keys) {
      // The parsed value holds just one of two equal keys, so repeats are looked up separately. A
      // second "hotkey" refuses the text; a second unknown key does not.
      if (field_index(key)) return std::nullopt;
    }
    for (const auto& [key, field_value] : value.items()) {
      const auto field = field_index(key);
      if (field && !read_field(*field, field_value, settings)) return std::nullopt;
    }
    return settings;
  }
  if (value.is_array()) {
    // A twelfth value would have no field. A shorter array is accepted: ["small-q8_0", "es"] sets
    // the first two fields and leaves the other nine at their defaults.
    if (value.size() > kFields.size()) return std::nullopt;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (!read_field(i, value[i], settings)) return std::nullopt;
    }
    return settings;
  }
  return std::nullopt;
}

CoreSettings read_core_settings(const std::filesystem::path& file, const CoreSettings& defaults) {
  auto text = read_whole_file(file);
  if (!text || !is_valid_utf8(*text)) return defaults;
  return parse_core_settings(*text, defaults).value_or(defaults);
}

}  // namespace corvela_voice_core
