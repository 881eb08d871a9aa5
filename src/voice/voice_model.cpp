/*
 * Picks the model file a dictation runs with, from the settings in the voice product's data
 * folder, the model catalogue and what is on disk. The data folder must resolve first, since
 * settings and models both lie under it. The configured model is probed before the rest of the
 * catalogue, and the first entry found ends the search. Either failure comes back as a Spanish
 * text.
 */
#include "src/voice/voice_model.h"

#include <sys/stat.h>

#include <utility>

#include "settings/core_settings.h"
#include "settings/model_catalog.h"
#include "shell/os/known_folders.h"
#include "text/unicode_text.h"

namespace tessaro {

namespace core = corvela_voice_core;

namespace {

constexpr std::string_view kVoiceFolderMissing = "No se encontró el directorio de Corvela Voice.";
// The voice product's folder inside the user's data folder.
constexpr std::string_view kVoiceDataFolder = "com.kavrin.corvelaVoice";

// The entry and its path when the file system can read the attributes of that path,
// whatever kind of entry it is; none otherwise.
std::optional<std::pair<core::ModelInfo, std::string>> probe_model(const std::string& models_folder,
                                                                   const core::ModelInfo& entry) {
  std::string path = models_folder + "/" + std::string(entry.file);
  struct stat attributes{};
  // stat follows links, so a link whose target is gone counts as absent.
  if (::stat(path.c_str(), &attributes) != 0) return std::nullopt;
  return std::pair{entry, std::move(path)};
}

// The configured language trimmed; empty or exactly "auto" means automatic detection.
std::optional<std::string> dictation_language(std::string_view configured) {
  const std::string_view trimmed = core::trim_unicode_whitespace(configured);
  // " auto " gives none and " es " gives "es"; the comparison is case-sensitive.
  if (trimmed.empty() || trimmed == "auto") return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

std::expected<VoiceModelChoice, std::string> locate_voice_model_in(const shell::Result<std::string>& data_home,
                                                                   std::optional<std::uint64_t> installed_memory) {
  if (!data_home) return std::unexpected(std::string(kVoiceFolderMissing));
  const std::string data_folder = *data_home + "/" + std::string(kVoiceDataFolder);
  const core::CoreSettings settings =
      core::read_core_settings(data_folder + "/settings.json", core::default_core_settings_for(installed_memory));
  const std::string models_folder = data_folder + "/models";

  std::optional<std::pair<core::ModelInfo, std::string>> found;
  // An id that find_model does not know leaves found empty, just as an absent file does, so both
  // cases fall through to the loop.
  if (auto configured = core::find_model(settings.model_id)) found = probe_model(models_folder, *configured);
  for (const auto& entry : core::kVoiceModelCatalog) {
    if (found) break;
    // The configured id has had its turn above.
    if (entry.id == settings.model_id) continue;
    found = probe_model(models_folder, entry);
  }
  if (!found) return std::unexpected(std::string(kNoVoiceModel));

  // After a fallback, id and label name the model found, not the configured one, while language
  // and microphone still come from the settings.
  return VoiceModelChoice{
      .id = std::string(found->first.id),
      .label = std::string(found->first.label),
      .path = std::move(found->second),
      .language = dictation_language(settings.language),
      .mic_device = settings.mic_device,
  };
}

std::expected<VoiceModelChoice, std::string> locate_voice_model() {
  return locate_voice_model_in(shell::data_home(), core::installed_memory_bytes());
}

}  // namespace tessaro
