// Whether a provider's tool is installed, which version it reports and whether it is signed
// in: the answer of `editor_ai_status`.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "shell/core/json.h"
#include "src/ai/environment.h"

namespace tessaro {

struct ProviderStatus {
  std::string provider;
  bool installed = false;
  bool authenticated = false;
  std::string version;
  std::string message;
};

/// The JSON reply, keys in the order the page reads them.
shell::OrderedJson to_json(const ProviderStatus& status);

/// How long each of the two runs may take.
struct StatusLimits {
  std::chrono::milliseconds version{4000};
  std::chrono::milliseconds status{12000};
};

/// "codex" or "claude" exactly; the tool is looked up (in `environment`), asked for its version and for its
/// sign-in status. Errors: "Ese proveedor no está disponible", or the status run's failure
/// ("No se pudo revisar el proveedor", "El proveedor tardó demasiado en responder").
std::expected<ProviderStatus, std::string> provider_status(std::string_view provider, const Environment& environment,
                                                           StatusLimits limits = {});

/// Whether claude's `auth status` text says it is signed in: the "loggedIn" boolean of the
/// JSON object starting at the first "{", else a search of the squashed text.
bool claude_signed_in(std::string_view text);

}  // namespace tessaro
