/*
 * Checks how a chat command is put together, without starting any program. build_chat_command
 * turns a tool path, a run folder, the home folders, an optional model and the program's
 * environment into arguments and a new environment for the child. The helpers it is tested with
 * cover the search path, the user names, the model name rule and the home folders. Order matters
 * in both lists, so they are compared whole or by position.
 */
#include "src/notes_chat/command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fs_test_support.h"
#include "tests/fixtures/ai/stand_in_tools.h"

namespace {

using tessaro::build_chat_command;
using tessaro::Environment;
using Args = std::vector<std::string>;
using Env = std::vector<std::pair<std::string, std::string>>;

// The PATH here is a decoy: /programa/bin must not show up in any child's search path, which is
// built from fixed folders and the tool's own.
const Environment kUser(Environment::Values{{"USER", "docente"}, {"LOGNAME", "docente"}, {"PATH", "/programa/bin"}});

// Codex gets the run folder as HOME and reaches its account through CODEX_HOME. The extra argument
// "--ignorado" is given on purpose and must not appear, since extra arguments are for claude.
TEST(ChatCommand, CodexIsLockedDownWithItsOwnEnvironment) {
  auto command = build_chat_command("/opt/herramientas/codex", true, "/run/u/corvela-editor-tessaro/7-0",
                                    "/home/docente", "/home/docente/.codex", std::nullopt, {"--ignorado"}, kUser);
  EXPECT_EQ(command.program, "/opt/herramientas/codex");
  EXPECT_EQ(command.work_folder, "/run/u/corvela-editor-tessaro/7-0");
  // The answer file lies inside the run folder, so removing that folder removes the answer as
  // well.
  EXPECT_EQ(command.last_message_file, "/run/u/corvela-editor-tessaro/7-0/ultimo.txt");
  // clang-format off: clang-format 19 puts a list of 20 or more items one item a line
  EXPECT_EQ(command.arguments,
            (Args{"exec", "--sandbox", "read-only", "--skip-git-repo-check", "--ephemeral", "--ignore-user-config",
                  "--ignore-rules", "--disable", "shell_tool", "--disable", "unified_exec", "--disable", "view_image",
                  "--disable", "apps", "--disable", "plugins", "--disable", "image_generation", "-c",
                  "web_search=\"disabled\"", "-c", "project_doc_max_bytes=0", "-C",
                  "/run/u/corvela-editor-tessaro/7-0", "--output-last-message",
                  "/run/u/corvela-editor-tessaro/7-0/ultimo.txt", "-"}));
  // clang-format on
  EXPECT_EQ(command.environment,
            (Env{{"PATH",
                  "/opt/herramientas:/home/docente/.npm-global/bin:/home/docente/.local/bin:/home/docente/bin:"
                  "/home/docente/.codex/bin:/usr/local/bin:/usr/bin:/bin"},
                 {"USER", "docente"},
                 {"LOGNAME", "docente"},
                 {"LANG", "en_US.UTF-8"},
                 {"TMPDIR", "/run/u/corvela-editor-tessaro/7-0"},
                 {"TEMP", "/run/u/corvela-editor-tessaro/7-0"},
                 {"TMP", "/run/u/corvela-editor-tessaro/7-0"},
                 {"HOME", "/run/u/corvela-editor-tessaro/7-0"},
                 {"CODEX_HOME", "/home/docente/.codex"}}));
}

// For claude the order is the fixed options, the extra arguments, then the model. There is no
// CODEX_HOME and no last-message file, and HOME is the person's own.
TEST(ChatCommand, ClaudeTakesTheExtraArgumentsAndAModel) {
  auto command = build_chat_command("/usr/bin/claude", false, "/tmp/corvela-editor-tessaro/7-1", "/home/docente",
                                    "/home/docente/.codex", std::string("claude-sonnet-4.5"), {"--safe-mode"}, kUser);
  EXPECT_EQ(command.arguments, (Args{"-p", "--output-format", "text", "--no-session-persistence", "--strict-mcp-config",
                                     "--tools", "", "--allowedTools", "", "--setting-sources", "", "--settings",
                                     R"({"hooks":{},"enabledPlugins":{},"disableAllHooks":true})", "--safe-mode",
                                     "--model", "claude-sonnet-4.5"}));
  // Index 12 is the JSON after --settings, counting from "-p" at 0. Its 55 bytes leave no room for
  // added spaces.
  EXPECT_EQ(command.arguments[12].size(), 55u);
  EXPECT_EQ(command.last_message_file, std::nullopt);
  // The tool's folder, /usr/bin, goes first and is then left out of its usual place between
  // /usr/local/bin and /bin.
  EXPECT_EQ(command.environment,
            (Env{{"PATH",
                  "/usr/bin:/home/docente/.npm-global/bin:/home/docente/.local/bin:/home/docente/bin:"
                  "/home/docente/.codex/bin:/usr/local/bin:/bin"},
                 {"USER", "docente"},
                 {"LOGNAME", "docente"},
                 {"LANG", "en_US.UTF-8"},
                 {"TMPDIR", "/tmp/corvela-editor-tessaro/7-1"},
                 {"TEMP", "/tmp/corvela-editor-tessaro/7-1"},
                 {"TMP", "/tmp/corvela-editor-tessaro/7-1"},
                 {"HOME", "/home/docente"}}));
}

// Looks at the last seven arguments only. The closing "-" has to stay last, so a model is inserted
// ahead of -C and not appended.
TEST(ChatCommand, CodexModelGoesBeforeTheRunFolder) {
  auto command = build_chat_command("/usr/bin/codex", true, "/r", "/h", "/h/.codex", std::string("gpt-5"), {}, kUser);
  Args tail(command.arguments.end() - 7, command.arguments.end());
  EXPECT_EQ(tail, (Args{"-m", "gpt-5", "-C", "/r", "--output-last-message", "/r/ultimo.txt", "-"}));
}

// PATH is the first entry of the child's environment, so front() is enough to read it.
std::string child_path(const std::string& tool, const std::string& home, const Environment& environment = kUser) {
  auto command = build_chat_command(tool, false, "/r", home, home + "/.codex", std::nullopt, {}, environment);
  return command.environment.front().second;
}

TEST(ChatCommand, TheChildSearchPath) {
  // A tool in a home folder leads the list and is not listed a second time.
  EXPECT_EQ(child_path("/home/d/.npm-global/bin/codex", "/home/d"),
            "/home/d/.npm-global/bin:/home/d/.local/bin:/home/d/bin:/home/d/.codex/bin:/usr/local/bin:/usr/bin:/bin");
  // Written with a trailing slash it is still the same folder.
  EXPECT_EQ(child_path("/home/d/.local/bin//codex", "/home/d/"),
            "/home/d/.local/bin/:/home/d/.npm-global/bin:/home/d/bin:/home/d/.codex/bin:/usr/local/bin:/usr/bin:/bin");
  // Without a home the home folders would be relative: they are left out.
  EXPECT_EQ(child_path("/opt/codex", ""), "/opt:/usr/local/bin:/usr/bin:/bin");
  // A folder that holds ":" cannot be written into a search path: PATH is empty.
  EXPECT_EQ(child_path("/opt/a:b/codex", "/home/d"), "");
  // Letter case makes another folder.
  EXPECT_EQ(child_path("/USR/BIN/claude", "/h"),
            "/USR/BIN:/h/.npm-global/bin:/h/.local/bin:/h/bin:/h/.codex/bin:/usr/local/bin:/usr/bin:/bin");
}

// USER is taken from USER, or from USERNAME when that is not set or not valid text. LOGNAME is its
// own value if there is one and otherwise the user just chosen: USERNAME=beto alone gives beto
// twice, while LOGNAME=root next to it gives beto and root.
TEST(ChatCommand, UserAndLognameFromTheProgramOnly) {
  struct Case {
    Environment::Values program;
    std::string user;
    std::string logname;
  };
  const Case cases[] = {
      {{{"USER", "ana"}, {"USERNAME", "otra"}}, "ana", "ana"},
      {{{"USERNAME", "beto"}}, "beto", "beto"},
      {{{"USERNAME", "beto"}, {"LOGNAME", "root"}}, "beto", "root"},
      {{{"USER", "\xff\xfe"}, {"USERNAME", "caro"}}, "caro", "caro"},  // not text: as if not set
      {{}, "", ""},
  };
  for (const auto& c : cases) {
    auto command =
        build_chat_command("/t/claude", false, "/r", "/h", "/h/.codex", std::nullopt, {}, Environment(c.program));
    // The two entries are present even when nothing is known, with an empty value, so their
    // positions 1 and 2 do not move.
    EXPECT_EQ(command.environment[1], (std::pair<std::string, std::string>{"USER", c.user}));
    EXPECT_EQ(command.environment[2], (std::pair<std::string, std::string>{"LOGNAME", c.logname}));
    for (const auto& [name, value] : command.environment) EXPECT_NE(name, "USERNAME");
  }
}

// A name has 1 to 80 characters, and one that fails is left out of the command without an error. A
// leading "-" is refused, since the tool could read such a name as an option.
TEST(ChatCommand, ModelNames) {
  // One letter and 79 digits are exactly 80 characters; the case that appends "0" makes 81.
  const std::string eighty = "a" + std::string(79, '9');
  struct Case {
    std::string name;
    bool used;
  };
  const Case cases[] = {
      {"gpt-5.1-codex:preview[1m]_x", true},
      {eighty, true},
      {"a", true},
      {"", false},
      {"-m", false},
      {eighty + "0", false},
      {"con espacio", false},
      {"modèle", false},
      {"a;b", false},
      {"a/b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tessaro::is_usable_model_name(c.name), c.used) << c.name;
    auto command = build_chat_command("/t/claude", false, "/r", "/h", "/h/.codex", c.name, {}, kUser);
    // With no extra arguments, --model and its value can only be the last two. The size test comes
    // first because size() is unsigned, and subtracting 2 from a smaller size would wrap round to
    // a huge index.
    bool passed = command.arguments.size() >= 2 && command.arguments[command.arguments.size() - 2] == "--model";
    EXPECT_EQ(passed, c.used) << c.name;
  }
}

// The home comes from HOME alone, and USERPROFILE is not consulted. An invalid byte is replaced by
// U+FFFD here, whereas in USER it makes the whole value count as not set.
TEST(ChatCommand, HomeFolders) {
  EXPECT_EQ(tessaro::chat_home_dir(Environment(Environment::Values{{"HOME", "/home/ana"}})), "/home/ana");
  EXPECT_EQ(tessaro::chat_home_dir(Environment(Environment::Values{{"USERPROFILE", "C:\\x"}})), "");
  EXPECT_EQ(tessaro::chat_home_dir(Environment(Environment::Values{{"HOME", "/home/\xff"}})), "/home/\uFFFD");
  EXPECT_EQ(tessaro::codex_home_dir("/home/ana", Environment()), "/home/ana/.codex");
  // With no home the result is a relative path, not /.codex at the root.
  EXPECT_EQ(tessaro::codex_home_dir("", Environment()), ".codex");
  // Present is enough, whatever the value.
  EXPECT_EQ(tessaro::codex_home_dir("/home/ana", Environment(Environment::Values{{"CODEX_HOME", ""}})), "");
  EXPECT_EQ(tessaro::codex_home_dir("/home/ana", Environment(Environment::Values{{"CODEX_HOME", "/srv/codex"}})),
            "/srv/codex");
}

// Empty and relative paths are skipped. /a/b/ and /a//b are the same folder as /a/b, so the first
// spelling stays alone, while /A/b differs by letter case and is kept.
TEST(ChatCommand, PushUniquePath) {
  std::vector<std::string> list;
  for (const char* path : {"/a/b", "", "/a/b/", "/a//b", "relativa", "/A/b", "/c"})
    tessaro::push_unique_path(list, path);
  EXPECT_EQ(list, (std::vector<std::string>{"/a/b", "/A/b", "/c"}));
  EXPECT_EQ(tessaro::join_search_path({"/a", "/b c"}), "/a:/b c");
  // A ":" inside a folder would split it in two, so there is no joined result at all. A space
  // needs no special care.
  EXPECT_EQ(tessaro::join_search_path({"/a", "/b:c"}), std::nullopt);
}

}  // namespace
