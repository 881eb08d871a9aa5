#include "shell/assets/inline_scripts.h"

#include <algorithm>
#include <array>

namespace shell {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The HTML input stream turns CRLF and lone CR into LF before tokenizing; script text is
// hashed after that.
std::string normalise_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Elements whose contents run to their end tag without any markup inside (raw text and
// escapable raw text, and noscript as parsed with scripting on).
constexpr std::array<std::string_view, 8> kTextOnlyElements{"style",  "textarea", "title",    "xmp",
                                                            "iframe", "noembed",  "noframes", "noscript"};

// Where the end tag "</name" (followed by a space, "/" or ">") starts at or after `from`.
std::size_t find_end_tag(std::string_view html, std::string_view name, std::size_t from) {
  for (std::size_t i = html.find("</", from); i != std::string_view::npos; i = html.find("</", i + 2)) {
    const std::size_t after = i + 2 + name.size();
    if (after > html.size()) break;
    const bool same_name = std::ranges::equal(html.substr(i + 2, name.size()), name, {}, ascii_lower, ascii_lower);
    if (same_name && (after == html.size() || is_space(html[after]) || html[after] == '/' || html[after] == '>')) {
      return i;
    }
  }
  return std::string_view::npos;
}

struct StartTag {
  std::string name;        // lower case
  bool has_src = false;
  std::size_t end = 0;     // just past its ">", or the end of the document
};

// Reads the start tag whose name begins at `at` (just past "<").
StartTag read_start_tag(std::string_view html, std::size_t at) {
  StartTag tag;
  std::size_t i = at;
  while (i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>') {
    tag.name.push_back(ascii_lower(html[i++]));
  }
  while (i < html.size()) {
    while (i < html.size() && (is_space(html[i]) || html[i] == '/')) ++i;
    if (i >= html.size()) break;
    if (html[i] == '>') {
      tag.end = i + 1;
      return tag;
    }
    std::string attribute;
    do {
      attribute.push_back(ascii_lower(html[i++]));
    } while (i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=');
    if (attribute == "src") tag.has_src = true;
    while (i < html.size() && is_space(html[i])) ++i;
    if (i >= html.size() || html[i] != '=') continue;
    ++i;
    while (i < html.size() && is_space(html[i])) ++i;
    if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
      const std::size_t close = html.find(html[i], i + 1);
      i = close == std::string_view::npos ? html.size() : close + 1;
    } else {
      while (i < html.size() && !is_space(html[i]) && html[i] != '>') ++i;
    }
  }
  tag.end = html.size();
  return tag;
}

std::size_t past(std::string_view html, std::string_view marker, std::size_t from) {
  const std::size_t at = html.find(marker, from);
  return at == std::string_view::npos ? html.size() : at + marker.size();
}

}  // namespace

std::vector<std::string> inline_script_texts(std::string_view source) {
  const std::string normalised = normalise_newlines(source);
  const std::string_view html = normalised;
  std::vector<std::string> scripts;

  std::size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    if (html.substr(i, 4) == "<!--") {
      i = past(html, "-->", i + 4);
    } else if (i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?' || html[i + 1] == '/')) {
      // Doctype, processing instruction or end tag: nothing in it can start a script.
      i = past(html, ">", i + 1);
    } else if (i + 1 < html.size() && is_letter(html[i + 1])) {
      const StartTag tag = read_start_tag(html, i + 1);
      i = tag.end;
      const bool script = tag.name == "script";
      if (!script && std::ranges::find(kTextOnlyElements, tag.name) == kTextOnlyElements.end()) {
        continue;
      }
      const std::size_t end = find_end_tag(html, tag.name, i);
      const std::size_t text_end = end == std::string_view::npos ? html.size() : end;
      // A script with a src runs the file, never its own text; an empty one is not run at all.
      if (script && !tag.has_src && text_end > i) {
        scripts.emplace_back(html.substr(i, text_end - i));
      }
      i = text_end;
    } else {
      ++i;
    }
  }
  return scripts;
}

}  // namespace shell
