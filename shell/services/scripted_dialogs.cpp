/*
 * Plays back dialog answers from a JSON file that doubles as the queue: each matching dialog
 * removes the front entry and writes the rest back.
 */
#include "shell/services/scripted_dialogs.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace shell {
namespace {

// Held over the whole read and rewrite, so two dialogs can't take the same answer.
std::mutex script_mutex;

}  // namespace

std::optional<std::string> scripted_dialogs_path() {
  const char* path = std::getenv("TESSARO_SCRIPTED_DIALOGS");
  // An empty value or a relative path counts as no script.
  if (!path || path[0] != '/') return std::nullopt;
  return std::string(path);
}

Result<Json> take_scripted_answer(const std::string& script_path, std::string_view kind, const Json& args) {
  std::lock_guard lock(script_mutex);
  {
    // Logged before the script is read, so a dialog that then fails is recorded too.
    std::ofstream log(script_path + ".log", std::ios::app);
    log << Json{{"dialog", kind}, {"args", args}}.dump() << '\n';
  }
  std::ifstream in(script_path);
  std::stringstream text;
  text << in.rdbuf();
  Json script = Json::parse(text.str(), nullptr, false);
  if (script.is_discarded() || !script.is_array()) return fail("scripted dialogs: unreadable script");
  if (script.empty()) return fail("scripted dialogs: no answer left for a " + std::string(kind) + " dialog");
  Json next = script.front();
  // A mismatch returns before the rewrite and leaves the entry in place.
  if (!next.is_object() || next.value("dialog", std::string()) != kind) {
    return fail("scripted dialogs: the next answer is not for a " + std::string(kind) + " dialog");
  }
  script.erase(script.begin());
  std::ofstream(script_path, std::ios::trunc) << script.dump();
  return next.contains("answer") ? next["answer"] : Json(nullptr);
}

}  // namespace shell
