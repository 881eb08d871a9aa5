/*
 * Builds the Spanish sentences shown when the chat cannot answer, putting in the provider's
 * display name where it varies. Sentences that ask the person to connect or update a tool start
 * with a marker ending in "|", placed in front of the readable text.
 */
#include "src/notes_chat/messages.h"

namespace tessaro {
namespace {

// Marks a sentence the person can act on by connecting or updating the tool.
constexpr const char* kConnectMarker = "conectar|";

// "ChatGPT" for codex, "Claude" for claude.
const char* provider_display_name(bool is_codex) { return is_codex ? "ChatGPT" : "Claude"; }

}  // namespace

std::string connect_message(bool is_codex) {
  // The std::string conversion must come first, since two C string pointers cannot be added.
  return std::string(kConnectMarker) + "Para chatear con tus notas, conectá " + provider_display_name(is_codex) +
         " en esta computadora.";
}

std::string update_tool_message(bool is_codex) {
  return std::string(kConnectMarker) + "Actualizá " + provider_display_name(is_codex) +
         " para usar este chat: la versión instalada no permite apagar sus herramientas, y sin eso no se usa con "
         "tus notas.";
}

// Carries no marker, because waiting is the remedy here and not connecting or updating.
std::string usage_limit_message(bool is_codex) {
  return std::string("Tu cuenta de ") + provider_display_name(is_codex) +
         " llegó a su límite de uso por ahora. Probá más tarde; tus notas no cambiaron.";
}

std::string chatgpt_key_message() {
  return std::string(kConnectMarker) +
         "Este chat usa tu cuenta de ChatGPT. Tu ChatGPT está conectado con una llave que cobra aparte: conectalo "
         "con tu cuenta de ChatGPT.";
}

std::string claude_account_type_message() {
  return std::string(kConnectMarker) +
         "Este chat usa tu suscripción de Claude (Pro o Max). Tu Claude está conectado de otra forma, que puede "
         "cobrar aparte: conectalo con tu cuenta de " +
         kClaudeWebDomain + ".";
}

}  // namespace tessaro
