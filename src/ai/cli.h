// Short, time-limited runs of a provider tool (its version, its sign-in status), and how a
// started tool is ended.
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <vector>

#include "shell/process/child_process.h"

namespace tessaro {

/// A finished run: standard output, a line feed when both streams have text, standard error;
/// valid UTF-8, at most 32,000 bytes. `success` is exit code 0.
struct CliOutput {
  std::string text;
  bool success = false;
};

inline constexpr std::chrono::milliseconds kCliPoll{40};

/// Runs `path` with `arguments` (no shell; the program's environment and working folder;
/// input from the null device) and waits for its end, at most `limit`. Answers its output, or
/// "No se pudo revisar el proveedor" (not started, or its end could not be observed) or
/// "El proveedor tardó demasiado en responder" (force-ended at the limit).
std::expected<CliOutput, std::string> run_cli(const std::string& path, const std::vector<std::string>& arguments,
                                              std::chrono::milliseconds limit);

/// Ends a started tool by force with everything in its process group, closes its input pipe
/// and waits for its end. Failures are ignored; an ended tool is simply reaped.
void kill_cli(shell::ChildProcess& child);

/// Combines the two streams of a finished run as `CliOutput::text` does (each stream counts
/// as empty when it is not valid UTF-8) and cuts the result at a character boundary.
std::string combine_cli_streams(const std::string& output, const std::string& errors);

}  // namespace tessaro
