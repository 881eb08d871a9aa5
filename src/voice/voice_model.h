// Which local speech model a dictation uses: the voice product's choice, read anew from its
// data folder at every call, with a fallback through the catalogue.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "settings/model_catalog.h"
#include "shell/core/error.h"

namespace tessaro {

inline constexpr std::string_view kVoiceFolderMissing = "No se encontró el directorio de Corvela Voice.";
inline constexpr std::string_view kNoVoiceModel =
    "Corvela Voice no tiene un modelo local descargado. Abrilo una vez para instalarlo.";
/// The voice product's folder inside the user's data folder.
inline constexpr std::string_view kVoiceDataFolder = "com.kavrin.corvelaVoice";

struct VoiceModelChoice {
  std::string id;
  std::string label;
  std::string path;                       ///< the models folder joined with the entry's file
  std::optional<std::string> language;    ///< none: automatic detection
  std::optional<std::string> mic_device;  ///< as the voice product stored it
};

/// The entry and its path when the file system can read the attributes of that path,
/// whatever kind of entry it is; none otherwise.
std::optional<std::pair<corvela_voice_core::ModelInfo, std::string>> probe_model(
    const std::string& models_folder, const corvela_voice_core::ModelInfo& entry);

/// The configured language trimmed; empty or exactly "auto" means automatic detection.
std::optional<std::string> dictation_language(std::string_view configured);

/// The lookup over a given data folder (or the failure to resolve it) and installed memory.
std::expected<VoiceModelChoice, std::string> locate_voice_model_in(const shell::Result<std::string>& data_home,
                                                                   std::optional<std::uint64_t> installed_memory);

/// The lookup for this user and machine: $XDG_DATA_HOME (or ~/.local/share) and sysinfo().
std::expected<VoiceModelChoice, std::string> locate_voice_model();

}  // namespace tessaro
