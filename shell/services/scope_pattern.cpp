#include "shell/services/scope_pattern.h"

#include <cctype>
#include <optional>
#include <vector>

namespace shell {
namespace {

// One element of a glob inside a single component (or an address rest).
struct GlobToken {
  enum Kind { Literal, AnyRun, AnyOne } kind;
  char byte = 0;
};

// Nothing when the glob ends in a lone "\", which names no character.
std::optional<std::vector<GlobToken>> tokenize(std::string_view glob) {
  std::vector<GlobToken> tokens;
  for (std::size_t i = 0; i < glob.size(); ++i) {
    char c = glob[i];
    if (c == '\\') {
      if (++i == glob.size()) return std::nullopt;
      tokens.push_back({GlobToken::Literal, glob[i]});
    } else if (c == '*') {
      if (tokens.empty() || tokens.back().kind != GlobToken::AnyRun) tokens.push_back({GlobToken::AnyRun});
    } else if (c == '?') {
      tokens.push_back({GlobToken::AnyOne});
    } else {
      tokens.push_back({GlobToken::Literal, c});
    }
  }
  return tokens;
}

// The index after the UTF-8 character at `i`, so that "?" and "*" step over whole characters
// (a byte that starts no valid sequence counts as one character).
std::size_t next_character(std::string_view text, std::size_t i) {
  ++i;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// Greedy wildcard match with one backtrack point: on a mismatch the last "*" takes one more
// character. Linear in practice and never exponential.
bool glob_matches(std::string_view glob, std::string_view text) {
  auto tokens = tokenize(glob);
  if (!tokens) return false;
  std::size_t t = 0, i = 0;
  std::optional<std::size_t> star_token;
  std::size_t star_text = 0;
  while (i < text.size()) {
    if (t < tokens->size()) {
      const GlobToken& token = (*tokens)[t];
      if (token.kind == GlobToken::AnyRun) {
        star_token = t++;
        star_text = i;
        continue;
      }
      if (token.kind == GlobToken::AnyOne) {
        ++t;
        i = next_character(text, i);
        continue;
      }
      if (token.byte == text[i]) {
        ++t;
        ++i;
        continue;
      }
    }
    if (!star_token) return false;
    t = *star_token + 1;
    star_text = next_character(text, star_text);
    i = star_text;
  }
  while (t < tokens->size() && (*tokens)[t].kind == GlobToken::AnyRun) ++t;
  return t == tokens->size();
}

// "/a/b" gives "", "a", "b"; the root "/" gives the one empty component.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  if (path == "/") {
    parts.emplace_back();
    return parts;
  }
  std::size_t start = 0;
  while (true) {
    std::size_t end = path.find('/', start);
    parts.push_back(path.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

bool path_pattern_matches(std::string_view pattern, std::string_view path) {
  if (pattern.empty() || path.empty()) return false;
  std::vector<std::string_view> globs = components(pattern);
  std::vector<std::string_view> parts = components(path);
  // reach[j]: the globs matched so far can end just before component j. One row per glob,
  // so several "**" cost O(globs * components) instead of backtracking.
  std::vector<char> reach(parts.size() + 1, 0);
  reach[0] = 1;
  for (std::string_view glob : globs) {
    std::vector<char> next(parts.size() + 1, 0);
    if (glob == "**") {
      bool reached = false;
      for (std::size_t j = 0; j <= parts.size(); ++j) {
        reached = reached || reach[j];
        next[j] = static_cast<char>(reached);
      }
    } else {
      for (std::size_t j = 0; j < parts.size(); ++j) {
        if (reach[j] && glob_matches(glob, parts[j])) next[j + 1] = 1;
      }
    }
    reach = std::move(next);
  }
  return reach[parts.size()];
}

std::string escape_pattern(std::string_view literal) {
  std::string escaped;
  escaped.reserve(literal.size());
  for (char c : literal) {
    switch (c) {
      case '*':
      case '?':
      case '[':
      case ']':
      case '{':
      case '}':
      case '\\': escaped += '\\'; break;
      default: break;
    }
    escaped += c;
  }
  return escaped;
}

std::string expand_home(std::string_view pattern, std::string_view home) {
  constexpr std::string_view variable = "$HOME";
  if (!pattern.starts_with(variable)) return std::string(pattern);
  std::string_view rest = pattern.substr(variable.size());
  if (!rest.empty() && rest.front() != '/') return std::string(pattern);
  std::string expanded = escape_pattern(home);
  // A home of "/" would otherwise turn "$HOME/**" into "//**".
  if (expanded == "/" && !rest.empty()) expanded.clear();
  expanded += rest;
  return expanded;
}

PatternRoot pattern_root(std::string_view pattern) {
  PatternRoot root;
  std::vector<std::string_view> globs = components(pattern);
  std::string folder;
  for (std::size_t i = 1; i < globs.size() && !root.has_wildcard; ++i) {
    std::string_view glob = globs[i];
    std::size_t start = folder.size();
    folder.push_back('/');
    for (std::size_t j = 0; j < glob.size(); ++j) {
      if (glob[j] == '*' || glob[j] == '?') {
        root.has_wildcard = true;
        folder.resize(start);
        break;
      }
      if (glob[j] == '\\' && j + 1 < glob.size()) ++j;
      folder.push_back(glob[j]);
    }
  }
  root.folder = folder.empty() ? std::string(1, '/') : std::move(folder);
  return root;
}

bool url_pattern_matches(std::string_view pattern, std::string_view url) {
  std::size_t pattern_separator = pattern.find("://");
  if (pattern_separator == std::string_view::npos || pattern_separator == 0) return false;
  std::string_view scheme = pattern.substr(0, pattern_separator);

  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon != scheme.size()) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != std::tolower(static_cast<unsigned char>(scheme[i]))) {
      return false;
    }
  }
  if (url.substr(colon + 1, 2) != "//") return false;
  return glob_matches(pattern.substr(pattern_separator + 3), url.substr(colon + 3));
}

bool is_canonical_absolute_path(std::string_view path) {
  if (path == "/") return true;
  if (!path.starts_with('/') || path.ends_with('/')) return false;
  if (path.find('\0') != std::string_view::npos) return false;
  std::vector<std::string_view> parts = components(path);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].empty() || parts[i] == "." || parts[i] == "..") return false;
  }
  return true;
}

}  // namespace shell
