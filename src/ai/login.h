// Signing a provider's tool in to the user's account: the tool's own sign-in command runs in
// the background, at most one at a time in the whole program, while the page polls its state.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "shell/core/error.h"
#include "shell/core/json.h"
#include "shell/process/child_process.h"
#include "shell/process/stop_signal.h"
#include "src/ai/environment.h"
#include "src/ai/guarded.h"
#include "src/ai/login_output.h"

namespace tessaro {

/// The waiting sign-in: its tool (with the input pipe when the provider takes a code), the
/// provider, the progress its two output readers share, and the readers. They are declared
/// last, so they go first: dropping the session stops both and waits for their end.
struct LoginSession {
  std::unique_ptr<shell::ChildProcess> tool;
  std::string provider;
  std::shared_ptr<Guarded<LoginProgress>> progress;
  bool needs_code = false;
  std::jthread output_reader;
  std::jthread errors_reader;
};

/// The program's one sign-in slot, a managed state object. Its lock is taken first; the
/// progress lock only inside it, and the readers take only the progress lock.
class LoginSlot final : public Guarded<std::optional<LoginSession>> {};

/// The reply of `editor_ai_login_state`.
struct LoginState {
  bool active = false;
  std::string provider;
  bool needs_code = false;
  std::string login_url;
  bool code_rejected = false;
};

/// The JSON reply, keys in the order the page reads them.
shell::OrderedJson to_json(const LoginState& state);

/// Starts `codex login` or `claude auth login` (looked up in `environment`) and records it in the slot, ending a
/// sign-in that was waiting there.
std::expected<void, std::string> start_login(LoginSlot& slot, std::string_view provider,
                                             const Environment& environment);

/// The recorded sign-in's state; a sign-in whose tool has ended is dropped and reported once
/// as inactive with its provider.
std::expected<LoginState, std::string> login_state(LoginSlot& slot);

/// Hands a pasted code and a line feed to the waiting claude sign-in.
std::expected<void, std::string> send_login_code(LoginSlot& slot, std::string_view code);

/// Opens an https sign-in address in the user's browser through `open`.
using UrlOpener = std::function<shell::Status(std::string_view)>;
std::expected<void, std::string> open_login_url(std::string_view url, const UrlOpener& open);

/// At exit: ends the waiting sign-in's tool, if there is one. Nothing when the slot's lock
/// was left by a failed holder.
void end_login_session(LoginSlot& slot);

/// The body of each output reader: reads `stream` line by line until its end, a read failure,
/// a line that is not UTF-8 or the raising of `stop`, and applies each line to `progress`.
void read_login_output(int stream, Guarded<LoginProgress>& progress, const shell::StopSignal* stop = nullptr);

}  // namespace tessaro
