/*
 * Runs the embedding tool as a separate process and judges it by its exit code, its stderr text
 * and the file it leaves. run_tool builds the shell command and collects the outcome for both
 * tests. One test runs the tool twice on the fixture and compares the two tables; the other gives
 * it a directory that has no index.html. Each test works in its own TempDir, so outputs and logs
 * do not mix.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/assets/asset_table.h"
#include "support/page_fixtures.h"

namespace shell {
namespace {

namespace fs = std::filesystem;
using page_testing::expected_hash;
using page_testing::kFixture;
using page_testing::read_whole;
using page_testing::TempDir;
using page_testing::write_whole;

// The tool itself, as the build runs it.
struct ToolRun {
  // Exit status of the command, or -1 when the shell that ran it did not exit normally.
  int exit_code;
  std::string stderr_text;
};

ToolRun run_tool(const fs::path& dist, const fs::path& out, const fs::path& log) {
  // Single quotes keep spaces and shell characters literal, so a path must not itself contain a
  // single quote.
  const auto quoted = [](const fs::path& p) { return "'" + p.string() + "'"; };
  const std::string command = quoted(EMBED_PAGE_TOOL) + " " + quoted(dist) + " " + quoted(out) + " 2>" + quoted(log);
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_whole(log)};
}

TEST(EmbedPageTool, WritesTheSameTableEveryTime) {
  const TempDir work;
  const fs::path first = work.path() / "first.cpp";
  const fs::path second = work.path() / "second.cpp";
  ASSERT_EQ(run_tool(kFixture, first, work.path() / "log").exit_code, 0);
  ASSERT_EQ(run_tool(kFixture, second, work.path() / "log").exit_code, 0);

  const std::string table = read_whole(first);
  EXPECT_EQ(table, read_whole(second));
  EXPECT_NE(table.find("const PageAssets& embedded_page_assets()"), std::string::npos);
  EXPECT_NE(table.find(expected_hash(read_whole(kFixture / "assets/app.js"))), std::string::npos);
  // Arrays count from zero in key order: /assets/app.css, /assets/app.js, then /index.html as
  // number 2.
  EXPECT_NE(table.find("{\"/index.html\", kData2, "), std::string::npos);
  EXPECT_FALSE(fs::exists(work.path() / "first.cpp.tmp"));
}

TEST(EmbedPageTool, RefusesADistWithoutIndexInOneErrorLine) {
  const TempDir work;
  // The directory exists and is not empty, so the absent index.html is the only reason to refuse
  // it.
  write_whole(work.path() / "dist/assets/a.js", "a()");
  const fs::path out = work.path() / "table.cpp";
  const ToolRun run = run_tool(work.path() / "dist", out, work.path() / "log");
  EXPECT_NE(run.exit_code, 0);
  EXPECT_TRUE(run.stderr_text.starts_with("error: ")) << run.stderr_text;
  // Exactly one newline means one terminated line; a second error or a usage text would fail here.
  EXPECT_EQ(std::ranges::count(run.stderr_text, '\n'), 1) << run.stderr_text;
  EXPECT_NE(run.stderr_text.find((work.path() / "dist").string()), std::string::npos);
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace shell
