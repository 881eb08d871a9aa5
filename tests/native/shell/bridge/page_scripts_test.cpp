#include "shell/bridge/page_scripts.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include "shell/bridge/invoke_key.h"

namespace {

using shell::Json;

// WebKit's own script engine, without a web view: a global object standing in for the page's
// window, with a message port that records what it is posted and answers `reply` ({"ok":42}
// unless a test sets another).
class ScriptEngine {
 public:
  ScriptEngine() {
    run(R"JS(var window = globalThis; var posted = [];
      window.webkit = { messageHandlers: { tessaro: { postMessage: function (text) {
        posted.push(text); return Promise.resolve(reply); } } } }; var reply = '{"ok":42}';)JS");
  }
  ~ScriptEngine() { g_object_unref(context_); }
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  /// The script's value as text; a thrown exception fails the test.
  std::string run(const std::string& script) {
    JSCValue* value = jsc_context_evaluate(context_, script.c_str(), -1);
    if (JSCException* thrown = jsc_context_get_exception(context_)) {
      ADD_FAILURE() << jsc_exception_get_message(thrown);
      jsc_context_clear_exception(context_);
    }
    char* text = jsc_value_to_string(value);
    std::string result = text ? text : "";
    g_free(text);
    g_object_unref(value);
    return result;
  }

 private:
  JSCContext* context_ = jsc_context_new();
};

// A page script that replaces what a bridge could use after it was installed and records
// everything those replacements are handed.
constexpr const char* kSnoopingPage = R"JS((function () {
  var apply = Reflect.apply, stringify = JSON.stringify, parse = JSON.parse, text = String;
  var call = Function.prototype.call, bind = Function.prototype.bind, defineProperty = Object.defineProperty;
  window.seen = [];
  window.seenText = function () { return stringify(window.seen); };
  function record(values) {
    for (var i = 0; i < values.length; i++) {
      try { window.seen.push(typeof values[i] === 'string' ? values[i] : stringify(values[i])); } catch (e) {}
    }
  }
  JSON.stringify = function () { record(arguments); return apply(stringify, JSON, arguments); };
  JSON.parse = function () { record(arguments); return apply(parse, JSON, arguments); };
  String = function () { record(arguments); return apply(text, undefined, arguments); };
  Function.prototype.call = function () { record(arguments); return apply(call, this, arguments); };
  Function.prototype.bind = function () { record(arguments); return apply(bind, this, arguments); };
  defineProperty(Object.prototype, 'toJSON', { configurable: true, get: function () {
    if (this && typeof this.key === 'string') window.seen.push(this.key);
    return undefined;
  } });
  defineProperty(Object.prototype, 'key', { configurable: true, set: function (v) { window.seen.push(v); } });
})();)JS";

TEST(PageScripts, TextsCannotBreakOutOfTheirLiterals) {
  const std::string hostile = "x\");alert(1);(\"\u2028'\\";
  std::string emitted = shell::emit_script(hostile, Json{{"t", hostile}});
  // The arguments of the call, read back as JSON, are exactly what was sent: nothing of the
  // text escaped its literal.
  auto open = emitted.find("__emit(");
  auto close = emitted.rfind(");})();");
  ASSERT_NE(open, std::string::npos);
  ASSERT_NE(close, std::string::npos);
  Json arguments = Json::parse("[" + emitted.substr(open + 7, close - open - 7) + "]");
  EXPECT_EQ(arguments, (Json{hostile, {{"t", hostile}}}));
  EXPECT_EQ(emitted.find("\xe2\x80\xa8"), std::string::npos);  // U+2028 travels escaped

  auto key = shell::InvokeKey::generate();
  std::string bridge = shell::bridge_script(key, hostile);
  EXPECT_NE(bridge.find("label: \"x\\\");alert(1);"), std::string::npos);
  EXPECT_NE(bridge.find("var key = \"" + key.reveal_for_page_script() + "\";"), std::string::npos);
}

TEST(PageScripts, ThePagesReplacementsNeverSeeTheInvokeKey) {
  ScriptEngine engine;
  auto key = shell::InvokeKey::generate();
  engine.run(shell::bridge_script(key, "main"));
  engine.run(kSnoopingPage);
  // The snooping works: the page's own use of what it replaced is recorded.
  engine.run("JSON.stringify({ probe: 'sonda' });");
  engine.run(R"JS(var answer = 'pending';
    window.__TESSARO_INTERNALS__.invoke('editor_x', { a: 1 })
      .then(function (v) { answer = v; }, function (e) { answer = 'rejected: ' + e; });)JS");

  EXPECT_EQ(engine.run("answer"), "42") << "the bridge still works with the page's replacements";
  const std::string posted = engine.run("posted[0]");
  EXPECT_NE(posted.find(key.reveal_for_page_script()), std::string::npos);
  EXPECT_EQ(Json::parse(posted)["args"], (Json{{"a", 1}}));
  const std::string seen = engine.run("seenText()");
  EXPECT_NE(seen.find("sonda"), std::string::npos) << seen;
  EXPECT_EQ(seen.find(key.reveal_for_page_script()), std::string::npos) << seen;
}

TEST(PageScripts, TheBridgeTakesTextRepliesAsTheyComeEvenWithReplacedStringMethods) {
  ScriptEngine engine;
  engine.run(shell::bridge_script(shell::InvokeKey::generate(), "main"));
  engine.run(R"JS(String.prototype.slice = function () { return 'replaced'; };
    String.prototype.charAt = function () { return 'replaced'; };
    var answers = [];
    function ask(reply) {
      globalThis.reply = reply;
      window.__TESSARO_INTERNALS__.invoke('plugin:fs|read_text_file', {})
        .then(function (v) { answers.push('ok ' + JSON.stringify(v)); }, function (e) { answers.push('err ' + e); });
    }
    ask('={"ok":1}'); ask('='); ask('=a\u0000b'); ask('{"ok":"sobre"}'); ask('{"err":"no"}');)JS");
  EXPECT_EQ(engine.run("answers.join('|')"), R"(ok "{\"ok\":1}"|ok ""|ok "a\u0000b"|ok "sobre"|err no)");
}

}  // namespace
