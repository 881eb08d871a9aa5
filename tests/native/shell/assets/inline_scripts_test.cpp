/*
 * Feeds HTML snippets to inline_script_texts and compares the returned list with the expected
 * texts, in document order. The cases settle which tags count as inline scripts, where a script
 * ends and how its text is normalised.
 */
#include "shell/assets/inline_scripts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace shell {
namespace {

TEST(InlineScripts, FindsTheTextsABrowserWouldHash) {
  struct Case {
    std::string_view what;
    std::string_view html;
    std::vector<std::string> expected;
  };
  // An empty list means no text at all, which differs from a list holding one empty string: an
  // empty script element must give the former. Apart from line ends the text is kept exactly, so
  // the leading newline of "\nb()\n" stays; dropping it would change the hash. A CRLF pair becomes
  // one LF, not two.
  const Case cases[] = {
      {"a built page", "<!doctype html><script type=module src=\"./a.js\"></script><p>x</p>", {}},
      {"plain inline", "<head><script>go(1)</script></head>", {"go(1)"}},
      {"module and upper case", "<SCRIPT type=\"module\">import './a.js'</Script >", {"import './a.js'"}},
      {"two in order", "<script>a()</script><p></p><script>\nb()\n</script>", {"a()", "\nb()\n"}},
      {"src, even empty, means no inline text", "<script src=\"\">ignored()</script>", {}},
      {"src unquoted and upper case", "<script SRC=a.js>ignored()</script>", {}},
      {"other attributes are not src", "<script data-src=\"a.js\" id=src>run()</script>", {"run()"}},
      {"'>' inside a quoted attribute", "<script data-x=\"a>b\">run()</script>", {"run()"}},
      {"empty script is never run", "<script></script><script type=module></script>", {}},
      {"CRLF and CR become LF", "<script>a()\r\nb()\rc()</script>", {"a()\nb()\nc()"}},
      {"in a comment", "<!-- <script>no()</script> --><script>yes()</script>", {"yes()"}},
      {"inside raw text elements",
       "<style>a::after{content:\"<script>no()</script>\"}</style>"
       "<textarea><script>no()</script></textarea><title><script>no()</script></title>",
       {}},
      {"a longer tag name is not script", "<scripts>no()</scripts>", {}},
      {"a '<' in the script text", "<script>if (a < b && c</d) go()</script>", {"if (a < b && c</d) go()"}},
      {"unterminated runs to the end", "<script>tail()", {"tail()"}},
  };
  for (const Case& c : cases) {
    // EXPECT lets the remaining rows run after a mismatch, and the label tells which row failed.
    EXPECT_EQ(inline_script_texts(c.html), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace shell
