// Starting a tool directly (no shell): an argument vector, a working folder, an environment
// and pipes that only the tool's standard streams carry into it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/core/error.h"
#include "shell/process/child_process.h"

namespace shell {

/// Where the tool's standard input comes from.
enum class ToolInput { NullDevice, Pipe };

struct SpawnRequest {
  /// Path of the executable; it is not looked up in PATH.
  std::string program;
  /// The arguments after the program's own name, each passed as it is (empty ones too).
  std::vector<std::string> arguments;
  /// "NAME=value" entries making up the tool's whole environment; none inherits the program's.
  std::optional<std::vector<std::string>> environment;
  /// The tool's working folder; none keeps the program's.
  std::optional<std::string> work_folder;
  ToolInput input = ToolInput::NullDevice;
};

/// Starts the tool in a new process group of its own, with its standard output and standard
/// error on pipes to the program. The tool gets default signal handling and an empty signal
/// mask whatever the program set, and no descriptor of the program besides its three streams.
Result<std::unique_ptr<ChildProcess>> spawn_process(const SpawnRequest& request);

}  // namespace shell
