// The private folder each chat-tool run works in, removed with everything in it afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "shell/core/file_descriptor.h"
#include "src/ai/environment.h"

namespace tessaro {

/// Owns one run folder. Releasing it removes the folder and everything in it without
/// following a symbolic link anywhere inside, so a link the tool left there can never make
/// the removal reach outside; a failure to remove is ignored.
class ChatRunDir {
 public:
  ChatRunDir(shell::UniqueFd base, std::string name, std::string path);
  ~ChatRunDir();
  ChatRunDir(const ChatRunDir&) = delete;
  ChatRunDir& operator=(const ChatRunDir&) = delete;
  ChatRunDir(ChatRunDir&&) = delete;
  ChatRunDir& operator=(ChatRunDir&&) = delete;

  const std::string& path() const { return path_; }

 private:
  shell::UniqueFd base_;
  std::string name_;
  std::string path_;
};

/// Makes this run's folder, "<process id>-<n>" with n taken from `counter`, created
/// exclusively with mode 0700, in "corvela-editor-tessaro" in $XDG_RUNTIME_DIR, or in the
/// temporary folder ($TMPDIR, else /tmp) when that is not set or cannot be opened. That folder
/// is made with mode 0700 when missing; an existing one must be a real folder (no link) of this
/// user, and is narrowed to 0700. Any failure answers CHAT_FAILED_TEXT.
std::expected<std::unique_ptr<ChatRunDir>, std::string> make_chat_run_dir(std::atomic<std::uint64_t>& counter,
                                                                          const Environment& environment);

}  // namespace tessaro
