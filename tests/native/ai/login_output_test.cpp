/*
 * Feeds sign-in tool output to a line parser and to a pipe reader, and checks what lands in a
 * LoginProgress. The line test starts from a progress that already holds an address, so a line
 * that must not count shows itself by leaving that address in place. The reader test sends bytes
 * through a real pipe and looks at the guarded progress once the reader has returned.
 */
#include "src/ai/login_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "shell/core/file_descriptor.h"
#include "src/ai/login.h"

namespace {

using namespace std::chrono_literals;
using tessaro::LoginProgress;

TEST(LoginOutput, FindsTheAddressAndTheRefusedCode) {
  struct Case {
    const char* what;
    std::string line;
    std::string url;  // after applying the line to a progress holding "https://antes"
    bool rejected;
  };
  // The scheme, host and slash take 21 bytes, so the whole address is 2,069 bytes long, over the
  // limit of 2,048.
  const std::string long_address = "https://auth.example/" + std::string(2048, 'a');
  const Case cases[] = {
      {"address on its own", "https://auth.example/oauth?code=1", "https://auth.example/oauth?code=1", false},
      {"closing bracket and comma go", "Abrí (copiá: https://auth.example/device?c=1), luego",
       "https://auth.example/device?c=1", false},
      {"quotes and the other closers go", R"(url: https://a.example/x"'};>])", "https://a.example/x", false},
      {"a trailing full stop stays", "Visit https://a.example/login.", "https://a.example/login.", false},
      {"the first of two addresses", "https://uno.example y https://dos.example", "https://uno.example", false},
      {"only the https scheme, in small letters", "http://a.example HTTPS://b.example", "https://antes", false},
      {"pieces end at any Unicode space", "https://a.example/x\u00A0fin", "https://a.example/x", false},
      {"an address over 2,048 bytes keeps the earlier one", "go " + long_address, "https://antes", false},
      {"a refused code in capitals", "INCORRECT CODE, try again", "https://antes", true},
      {"invalid code", "Error: Invalid code", "https://antes", true},
      {"nothing", "Waiting for you to finish in the browser", "https://antes", false},
  };
  for (const auto& c : cases) {
    LoginProgress progress{.login_url = "https://antes"};
    tessaro::apply_login_line(progress, c.line);
    EXPECT_EQ(progress.login_url, c.url) << c.what;
    EXPECT_EQ(progress.code_rejected, c.rejected) << c.what;
  }
  // 2,048 bytes exactly is still an address.
  LoginProgress progress;
  // The scheme's 8 bytes and the 2,040 letters make 2,048.
  std::string longest = "https://" + std::string(2040, 'b');
  tessaro::apply_login_line(progress, longest);
  EXPECT_EQ(progress.login_url, longest);
}

TEST(LoginOutput, TheReaderStopsAtALineThatIsNotText) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    // The write end closes with this scope, before the reader starts. Left open, it would keep a
    // reader that waits for the end of input waiting for ever.
    shell::UniqueFd write_end(ends[1]);
    // The bytes ff fe are never valid UTF-8. Had the reader gone on past them, the last line would
    // have replaced the first address, as an accepted address does in the table above.
    ASSERT_TRUE(shell::write_all(write_end.get(), "https://uno.example\r\n\xff\xfe\nhttps://dos.example\n"));
  }
  shell::UniqueFd read_end(ends[0]);
  tessaro::Guarded<LoginProgress> progress;
  tessaro::read_login_output(read_end.get(), progress);
  progress.with([](LoginProgress& value) { EXPECT_EQ(value.login_url, "https://uno.example"); });
}

}  // namespace
