/*
 * Reads the process's own path and arguments from /proc/self and replaces the process image with
 * execv. running_executable fetches the link text and leaves the judgement of it to
 * executable_from_link, which touches no file. The path and the arguments these functions give are
 * in the form relaunch takes.
 */
#include "shell/updater/self_process.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "shell/core/os_error.h"

namespace shell::updater {

Result<std::string> executable_from_link(std::string_view link_text) {
  if (link_text.empty() || link_text.front() != '/') return fail("the program's file is unknown");
  // The kernel adds this suffix to the link text once the file has been unlinked, which a rename
  // over it also does.
  if (link_text.ends_with(" (deleted)")) {
    return fail("the program's file was removed or replaced while it ran; start the program again first");
  }
  return std::string(link_text);
}

Result<std::string> running_executable() {
  std::string link(PATH_MAX, '\0');
  ssize_t length = ::readlink("/proc/self/exe", link.data(), link.size());
  if (length < 0) {
    // Saved at once, since building the message could change errno.
    int err = errno;
    return os_error("the program's file is unknown", err);
  }
  // readlink cuts a long path silently and writes no terminator, so a completely filled buffer may
  // hold only part of the path.
  if (static_cast<std::size_t>(length) == link.size()) return fail("the program's file has too long a path");
  link.resize(static_cast<std::size_t>(length));
  return executable_from_link(link);
}

Result<std::vector<std::string>> process_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  if (!file) return fail("the program's arguments cannot be read");
  std::string text(std::istreambuf_iterator<char>(file), {});
  std::vector<std::string> arguments;
  std::size_t start = 0;
  // Each argument ends with a NUL. "app\0\0x\0" gives "app", "" and "x": an empty argument in the
  // middle is kept, and the last NUL adds none.
  while (start < text.size()) {
    std::size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    arguments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (arguments.empty()) return fail("the program's arguments cannot be read");
  return arguments;
}

Error relaunch(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // execv wants pointers to writable characters, so the arguments are copied. argv points into
  // these strings, which must not change or move before the call. With no arguments given, the
  // path serves as argv[0].
  std::vector<std::string> copies = arguments.empty() ? std::vector<std::string>{path} : arguments;
  argv.reserve(copies.size() + 1);
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(path.c_str(), argv.data());
  // Reached only when execv failed; on success it does not return.
  int err = errno;
  return os_error("the new version could not be started", err).error();
}

}  // namespace shell::updater
