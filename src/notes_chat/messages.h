// The sentences the notes chat answers with, by provider.
#pragma once

#include <string>

namespace tessaro {

/// The address of the Claude provider's website without its scheme: what claude reports as
/// the sign-in method of a subscription, and where the person is sent to sign in.
inline constexpr const char* kClaudeWebDomain = "claude.ai";

/// "conectar|Para chatear con tus notas, conectá {} en esta computadora."
std::string connect_message(bool is_codex);

/// "conectar|Actualizá {} para usar este chat: ..."
std::string update_tool_message(bool is_codex);

/// "Tu cuenta de {} llegó a su límite de uso por ahora. ..."
std::string usage_limit_message(bool is_codex);

/// codex signed in with a key that bills separately.
std::string chatgpt_key_message();

/// claude signed in some other way than with a subscription.
std::string claude_account_type_message();

}  // namespace tessaro
