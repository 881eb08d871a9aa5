#include "shell/os/font_families.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/fs_test_support.h"

namespace shell {
namespace {

using testing::make_folder;
using testing::make_symlink;
using testing::TempFolder;

struct ConfigFree {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigFree>;

struct InstalledFont {
  std::string file;
  std::string family;
};

// One scalable font of this computer, from a copy of the system's configuration that the test
// owns: fontconfig's default one would live on, unfreed, to the end of the process.
std::optional<InstalledFont> any_scalable_font() {
  Config system(FcInitLoadConfigAndFonts());
  if (!system) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(system.get(), pattern, objects);
  std::optional<InstalledFont> found;
  for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
      found = InstalledFont{reinterpret_cast<const char*>(file), reinterpret_cast<const char*>(family)};
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// A configuration of its own that knows one font, `family`, and three aliases that lead to it:
// one binds it strongly, one prefers it (puts it in front of the name), one only falls back to it
// (puts it behind, as the system's rules do for a family they know but lack). Whatever is asked,
// fontconfig's match is that font.
Config config_with_one_font(const TempFolder& folder, const InstalledFont& font) {
  const std::string fonts = folder / "fonts";
  make_folder(fonts);
  make_symlink(font.file, fonts + "/" + std::filesystem::path(font.file).filename().string());
  const std::string text = "<fontconfig><dir>" + fonts + "</dir><cachedir>" + (folder / "cache") + "</cachedir>" +
                           "<alias binding=\"strong\"><family>Tessaro Strong</family><prefer><family>" + font.family +
                           "</family></prefer></alias>" +
                           "<alias binding=\"weak\"><family>Tessaro Preferred</family><prefer><family>" + font.family +
                           "</family></prefer></alias>" + "<alias><family>Tessaro Fallback</family><default><family>" +
                           font.family + "</family></default></alias></fontconfig>";
  Config config(FcConfigCreate());
  EXPECT_TRUE(FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue));
  EXPECT_TRUE(FcConfigBuildFonts(config.get()));
  return config;
}

std::string lowercase(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(FontFamilies, FoundIsTheFamilyOrWhatTheConfigurationPutsForItNeverASubstitute) {
  auto font = any_scalable_font();
  if (!font) GTEST_SKIP() << "this computer has no scalable font to build a configuration with";
  TempFolder folder;
  Config config = config_with_one_font(folder, *font);
  const std::string lower = lowercase(font->family);
  const std::string_view names[] = {
      "Tessaro Absent",  // fontconfig answers the one font anyway: a substitute
      font->family,
      lower,
      "Tessaro Strong",
      "Tessaro Preferred",
      "Tessaro Fallback",  // the configuration's fallback is a substitute too
      "Menlo",
  };
  EXPECT_EQ(missing_font_families(names, config.get()),
            (std::vector<std::string>{"Tessaro Absent", "Tessaro Fallback", "Menlo"}));
}

TEST(FontFamilies, AConfigurationWithoutFontsFindsNothing) {
  Config config(FcConfigCreate());
  const std::string_view names[] = {"DejaVu Sans", "Inter"};
  EXPECT_EQ(missing_font_families(names, config.get()), (std::vector<std::string>{"DejaVu Sans", "Inter"}));
}

}  // namespace
}  // namespace shell
