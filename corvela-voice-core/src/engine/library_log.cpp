/*
 * Receives everything whisper.cpp logs in one callback and hands error text to the innermost
 * capture alive on the logging thread, dropping the rest.
 */
#include "engine/library_log.h"

#include <ggml.h>
#include <whisper.h>

#include <cstring>
#include <mutex>

namespace corvela_voice_core {
namespace {

thread_local LibraryErrorCapture* current_capture = nullptr;

void on_library_log(ggml_log_level level, const char* text, void*) {
  if (level != GGML_LOG_LEVEL_ERROR || !current_capture || !text) return;
  current_capture->add(text);
}

// Installs the hook; later calls do nothing.
void quiet_library_log() {
  static std::once_flag installed;
  std::call_once(installed, [] { whisper_log_set(&on_library_log, nullptr); });
}

}  // namespace

// Captures on one thread nest like a stack, so they must end in reverse order, on the thread that
// made them.
LibraryErrorCapture::LibraryErrorCapture() : outer_(current_capture) {
  quiet_library_log();
  current_capture = this;
}

LibraryErrorCapture::~LibraryErrorCapture() { current_capture = outer_; }

void LibraryErrorCapture::add(const char* line) {
  std::string_view text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  // A line of nothing but line ends and spaces would otherwise leave a stray "; ".
  if (text.empty()) return;
  if (!text_.empty()) text_ += "; ";
  text_ += text;
}

std::string LibraryErrorCapture::text_or(const std::string& fallback) const { return text_.empty() ? fallback : text_; }

}  // namespace corvela_voice_core
