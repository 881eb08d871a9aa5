// A walk over a ggml Whisper model file before the library reads it. The library's loader
// trusts the file: a tensor record of more than four dimensions overruns a four-entry array on
// its stack, and a short file leaves its reads unchecked (a file cut after the vocabulary even
// loads as an "empty model"). The walk refuses both, and every other record that does not fit
// in the file, so that what reaches the library is at least whole.
#pragma once

#include <expected>
#include <string>

namespace corvela_voice_core {

/// Checks the open file `fd` from its start: magic, hyperparameters, mel filters, vocabulary
/// and every tensor record up to the exact end of the file. The error text names what is wrong.
std::expected<void, std::string> check_model_file(int fd);

}  // namespace corvela_voice_core
