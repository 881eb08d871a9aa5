// The voice product's settings record, read from its settings.json. The reading is strict:
// one wrong value makes the whole file invalid, and an invalid file gives the defaults.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvela_voice_core {

enum class InsertMode { Paste, Type };
enum class SttMode { Local, Cloud };

/// Fields in declaration order, which is also the order of the values when the record is
/// stored as a JSON array.
struct CoreSettings {
  std::string model_id;
  std::string language;
  InsertMode insert_mode = InsertMode::Paste;
  bool history_enabled = true;
  SttMode stt_mode = SttMode::Local;
  std::string cloud_stt_provider;
  bool enhance_enabled = false;
  std::string enhance_provider;
  bool launch_at_login = false;
  std::optional<std::string> mic_device;  ///< as stored, blanks included
  std::string hotkey;

  bool operator==(const CoreSettings&) const = default;
};

/// The default model for this much installed memory: below 16 GiB (rounded to the nearest
/// whole GiB, a half upwards) the small model, else, or when unknown or 0, the large one.
std::string default_model_for_memory(std::optional<std::uint64_t> total_bytes);

/// Total physical memory as sysinfo() reports it; none when the call fails.
std::optional<std::uint64_t> installed_memory_bytes();

/// The defaults for a machine with this much memory.
CoreSettings default_core_settings_for(std::optional<std::uint64_t> total_bytes);

/// The defaults for this machine.
CoreSettings default_core_settings();

/// The record in `text`, missing keys taken from `defaults`; none when the text is invalid.
std::optional<CoreSettings> parse_core_settings(std::string_view text, const CoreSettings& defaults);

/// settings.json read whole; a file that is missing, unreadable, not UTF-8 or invalid gives
/// `defaults` whole, silently.
CoreSettings read_core_settings(const std::filesystem::path& file, const CoreSettings& defaults);

}  // namespace corvela_voice_core
