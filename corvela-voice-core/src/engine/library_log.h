// What whisper.cpp and ggml log. The library logs through one process-wide hook; installed
// here, it drops everything (the program keeps no log) except error lines written on a thread
// that is collecting them, which become the library's error text for the call that failed.
#pragma once

#include <string>

namespace corvela_voice_core {

/// Collects the library's error lines logged on this thread while it lives.
class LibraryErrorCapture {
 public:
  LibraryErrorCapture();
  ~LibraryErrorCapture();
  LibraryErrorCapture(const LibraryErrorCapture&) = delete;
  LibraryErrorCapture& operator=(const LibraryErrorCapture&) = delete;

  /// The collected lines joined by "; ", or `fallback` when there were none.
  std::string text_or(const std::string& fallback) const;

  void add(const char* line);

 private:
  LibraryErrorCapture* outer_;
  std::string text_;
};

}  // namespace corvela_voice_core
