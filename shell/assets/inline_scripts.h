// The inline scripts of an HTML document, as a browser would hash them for its security policy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

/// The text of every non-empty <script> element without a src attribute, in document order,
/// with line breaks normalised to "\n" as an HTML parser does before a script is hashed.
/// A light tokenizer, enough for built pages: it skips comments and the contents of the
/// elements whose text is never markup (style, textarea, title, noscript, …), and reads
/// quoted attribute values whole, so a "<script" or ">" inside them is not taken for a tag.
std::vector<std::string> inline_script_texts(std::string_view html);

}  // namespace shell
