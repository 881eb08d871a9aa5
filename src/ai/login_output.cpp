#include "src/ai/login_output.h"

#include "src/ai/text.h"

namespace tessaro {
namespace {

constexpr std::string_view kAroundAddress = "\"')],;>}";

// The first white-space separated piece of a (valid UTF-8) line that begins with "https://",
// without the quotes, brackets and punctuation around it.
std::optional<std::string_view> login_address_in(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size()) {
    // Skip white space, then take the piece up to the next white space.
    std::size_t begin = at;
    while (begin < line.size()) {
      auto c = decode_char(line, begin);
      if (!c || !is_white_space(c->value)) break;
      begin += c->length;
    }
    std::size_t end = begin;
    while (end < line.size()) {
      auto c = decode_char(line, end);
      if (c && is_white_space(c->value)) break;
      end += c ? c->length : 1;
    }
    if (end == begin) break;
    std::string_view piece = line.substr(begin, end - begin);
    if (piece.starts_with("https://")) {
      std::size_t first = piece.find_first_not_of(kAroundAddress);
      if (first == std::string_view::npos) return std::string_view();
      std::size_t last = piece.find_last_not_of(kAroundAddress);
      return piece.substr(first, last - first + 1);
    }
    at = end;
  }
  return std::nullopt;
}

// Whether the line reports a wrong code ("invalid code", "incorrect code", any letter case).
bool reports_rejected_code(std::string_view line) {
  std::string lowered = ascii_lower(line);
  return lowered.find("invalid code") != std::string::npos || lowered.find("incorrect code") != std::string::npos;
}

}  // namespace

void apply_login_line(LoginProgress& progress, std::string_view line) {
  if (auto address = login_address_in(line); address && address->size() <= kLoginUrlLimit) {
    progress.login_url = std::string(*address);
  }
  if (reports_rejected_code(line)) progress.code_rejected = true;
}

}  // namespace tessaro
