// Which local speech model a dictation uses: the voice product's choice, read anew from its
// data folder at every call, with a fallback through the catalogue.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/error.h"

namespace tessaro {

inline constexpr std::string_view kNoVoiceModel =
    "Corvela Voice no tiene un modelo local descargado. Abrilo una vez para instalarlo.";

struct VoiceModelChoice {
  std::string id;
  std::string label;
  std::string path;                       ///< the models folder joined with the entry's file
  std::optional<std::string> language;    ///< none: automatic detection
  std::optional<std::string> mic_device;  ///< as the voice product stored it
};

/// The lookup over a given data folder (or the failure to resolve it) and installed memory.
std::expected<VoiceModelChoice, std::string> locate_voice_model_in(const shell::Result<std::string>& data_home,
                                                                   std::optional<std::uint64_t> installed_memory);

/// The lookup for this user and machine: $XDG_DATA_HOME (or ~/.local/share) and sysinfo().
std::expected<VoiceModelChoice, std::string> locate_voice_model();

}  // namespace tessaro
