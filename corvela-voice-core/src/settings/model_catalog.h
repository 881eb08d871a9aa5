// The three local speech models the voice product downloads, in the order a search tries them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvela_voice_core {

struct ModelInfo {
  std::string_view id;
  std::string_view label;
  std::string_view file;     ///< the file's name in the models folder
  std::uint32_t size_mb;     ///< describes the download; nothing here compares it
  std::uint32_t min_ram_gb;  ///< the same
  std::string_view sha256;   ///< lower-case hexadecimal; the same
};

inline constexpr std::array<ModelInfo, 3> kVoiceModelCatalog{{
    {"large-v3-turbo-q5_0", "Turbo (recomendado)", "ggml-large-v3-turbo-q5_0.bin", 574, 16,
     "394221709cd5ad1f40c46e6031ca61bce88931e6e088c188294c6d5a55ffa7e2"},
    {"large-v3-turbo-q8_0", "Turbo — máxima calidad", "ggml-large-v3-turbo-q8_0.bin", 874, 16,
     "317eb69c11673c9de1e1f0d459b253999804ec71ac4c23c17ecf5fbe24e259a1"},
    {"small-q8_0", "Compacto (Macs con poca RAM)", "ggml-small-q8_0.bin", 264, 8,
     "49c8fb02b65e6049d5fa6c04f81f53b867b5ec9540406812c643f177317f779f"},
}};

/// The catalogue entry whose id is exactly `id` (letter case counts).
std::optional<ModelInfo> find_model(std::string_view id);

}  // namespace corvela_voice_core
