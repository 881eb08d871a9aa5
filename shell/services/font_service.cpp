#include <array>
#include <string>
#include <string_view>

#include "shell/bridge/page_scripts.h"
#include "shell/os/font_families.h"
#include "shell/services/core_services.h"

namespace shell {
namespace {

// The named families of the page's font stacks, which many computers lack. The generic families
// (system-ui, sans-serif, monospace) the web engine resolves itself, and the editor font the user
// chose always stays first, so neither is asked about; a family the page names and this list
// does not is simply kept.
constexpr std::array<std::string_view, 9> kStackFamilies = {
    "-apple-system", "BlinkMacSystemFont", "Inter", "Segoe UI", "ui-monospace",
    "SF Mono",       "JetBrains Mono",     "Menlo", "Consolas",
};

// Asks fontconfig once, while the application is built, and hands every page the answer before
// its own code runs, so its first style already names only families that are there.
class FontService final : public ShellService {
 public:
  std::string_view name() const override { return "fonts"; }
  Status init(const config::AppConfig&) override {
    script_ = missing_fonts_script(missing_font_families(kStackFamilies));
    return {};
  }
  std::vector<std::string> page_scripts() const override { return {script_}; }
  void call(std::string_view, CommandRequest request, const config::CommandGrant&) override {
    request.reply.send(CommandReply::error("Command " + request.name + " not found"));
  }

 private:
  std::string script_;
};

}  // namespace

std::unique_ptr<ShellService> make_font_service() { return std::make_unique<FontService>(); }

}  // namespace shell
