/*
 * Searches the small catalogue from first to last and returns a copy of the matching entry.
 */
#include "settings/model_catalog.h"

namespace corvela_voice_core {

std::optional<ModelInfo> find_model(std::string_view id) {
  for (const auto& entry : kVoiceModelCatalog) {
    if (entry.id == id) return entry;
  }
  return std::nullopt;
}

}  // namespace corvela_voice_core
