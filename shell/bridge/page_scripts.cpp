/*
 * Builds the JavaScript texts that the native side runs in its page. bridge_script fills the
 * tokens of a template whose script defines one frozen global; the dialog and link scripts look
 * that global up and do nothing when it is absent, so they have to run after it. Calls leave the
 * page as one JSON text with key, command and arguments, and each answer comes back as a text.
 * Events go the other way: emit_script and close_request_script give short expressions that reach
 * the handlers registered through `listen`.
 */
#include "shell/bridge/page_scripts.h"

#include "shell/bridge/bridge_message.h"
#include "shell/bridge/invoke_key.h"

namespace shell {
namespace {

// Every text placed into a script goes through JSON with ASCII escapes, so no page-supplied
// or file-supplied text can close the literal it sits in.
std::string js_literal(const Json& value) {
  // The indent of -1 keeps the text on one line. The replace handler turns invalid UTF-8 into
  // U+FFFD, where the default handler would throw.
  return value.dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
}

// The @...@ tokens stand without quotes because js_literal brings its own. A reply that starts
// with the mark is handed on unparsed; any other is JSON, so {"ok":3} resolves to 3 and
// {"err":"no"} rejects with "no". `listen` wraps each handler in a new entry, so a function
// registered twice runs twice and each returned remover takes away only its own registration.
// `emit` walks a copy of the set, so handlers may add or remove listeners meanwhile, and one that
// throws does not stop the rest.
constexpr std::string_view kBridgeTemplate = R"JS((function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__TESSARO_INTERNALS__')) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var port = handlers && handlers[@HANDLER@];
  if (!port) return;
  // The page's own scripts run after this one and may replace any global or prototype method.
  // Everything used below is taken now, so no replacement ever sees the key or a call.
  // callOf(f)(self, ...args) is f.call(self, ...args) without looking anything up later.
  var callOf = Function.prototype.bind.bind(Function.prototype.call);
  var post = port.postMessage.bind(port);
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var charAt = callOf(String.prototype.charAt);
  var slice = callOf(String.prototype.slice);
  var toText = String;
  var rejected = Promise.reject.bind(Promise);
  var then = callOf(Promise.prototype.then);
  var hasOwn = callOf(Object.prototype.hasOwnProperty);
  var create = Object.create;
  var freeze = Object.freeze;
  var arrayFrom = Array.from;
  var forEach = callOf(Array.prototype.forEach);
  var mapGet = callOf(Map.prototype.get);
  var mapSet = callOf(Map.prototype.set);
  var setAdd = callOf(Set.prototype.add);
  var setDelete = callOf(Set.prototype.delete);
  var setSize = callOf(Object.getOwnPropertyDescriptor(Set.prototype, 'size').get);
  var logError = console.error.bind(console);
  var key = @KEY@;
  var listeners = new Map();
  function asText(e) {
    if (typeof e === 'string') return e;
    if (e && typeof e.message === 'string') return e.message;
    return toText(e);
  }
  function invoke(cmd, args) {
    var name = toText(cmd);
    // No prototype: a "toJSON" the page puts on Object.prototype is not consulted for the envelope.
    var envelope = create(null);
    envelope.key = key;
    envelope.cmd = name;
    envelope.args = args === undefined ? {} : args;
    var text;
    try {
      text = stringify(envelope);
    } catch (e) {
      return rejected('invalid args for command ' + name + ': ' + asText(e));
    }
    return then(post(text), function (reply) {
      // A successful answer that is a text comes as it is, after a mark.
      if (charAt(reply, 0) === @TEXT_MARK@) return slice(reply, 1);
      var r = parse(reply);
      if (r && hasOwn(r, 'ok')) return r.ok;
      throw (r && typeof r.err === 'string') ? r.err : stringify(r && r.err);
    }, function (e) { throw asText(e); });
  }
  function listen(event, handler) {
    var name = toText(event);
    var set = mapGet(listeners, name);
    if (!set) { set = new Set(); mapSet(listeners, name, set); }
    var entry = freeze({ handler: handler });
    setAdd(set, entry);
    return function () { setDelete(set, entry); };
  }
  function emit(event, payload) {
    var set = mapGet(listeners, toText(event));
    if (!set) return;
    forEach(arrayFrom(set), function (entry) {
      try { entry.handler(payload); } catch (e) { logError(e); }
    });
  }
  function hasListeners(event) {
    var set = mapGet(listeners, toText(event));
    return !!set && setSize(set) > 0;
  }
  Object.defineProperty(window, '__TESSARO_INTERNALS__', {
    value: freeze({
      metadata: freeze({ currentWindow: freeze({ label: @LABEL@ }) }),
      invoke: invoke,
      listen: listen,
      __emit: emit,
      __hasListeners: hasListeners
    }),
    writable: false, enumerable: false, configurable: false
  });
})();
)JS";

// The replaced `confirm` returns a promise, not a boolean; any answer but true counts as a
// refusal, a failed call included. An omitted text becomes an empty one, while null is shown as
// "null".
constexpr std::string_view kDialogScript = R"JS((function () {
  'use strict';
  var shell = window.__TESSARO_INTERNALS__;
  if (!shell) return;
  window.alert = function (message) {
    shell.invoke('plugin:dialog|message', { message: String(message === undefined ? '' : message), kind: 'info' })
      .catch(function () {});
  };
  window.confirm = function (question) {
    return shell.invoke('plugin:dialog|message', {
      message: String(question === undefined ? '' : question), kind: 'info', buttons: 'OkCancel'
    }).then(function (answer) { return answer === true; }, function () { return false; });
  };
})();
)JS";

// The listener sits on window in the bubbling phase, so a page handler nearer the link can run
// first and keep the click by calling preventDefault. The first A element from the target outwards
// is taken, also from inside an open shadow tree. The scheme is tested before preventDefault, so a
// link with any other scheme keeps its normal behaviour.
constexpr std::string_view kLinkOpenerScript = R"JS((function () {
  'use strict';
  var shell = window.__TESSARO_INTERNALS__;
  if (!shell) return;
  var qualifying = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (e) {
    // Only the user's own click: one that a script dispatches, or a.click(), is not trusted
    // (isTrusted is the event's own, and no script can set it).
    if (!e.isTrusted) return;
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var path = typeof e.composedPath === 'function' ? e.composedPath() : [];
    var link = null;
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node && node.tagName && node.tagName.toUpperCase() === 'A') { link = node; break; }
    }
    if (!link || !link.href) return;
    if (!(link.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    var url;
    try { url = new URL(link.href); } catch (err) { return; }
    if (qualifying.indexOf(url.protocol) < 0) return;
    e.preventDefault();
    shell.invoke('plugin:opener|open_url', { url: url.href }).catch(function (err) { console.error(err); });
  });
})();
)JS";

// The search goes on behind the inserted value, so a value that contains the token is not expanded
// again and the loop ends.
std::string replace_all(std::string text, std::string_view token, std::string_view value) {
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
  }
  return text;
}

}  // namespace

std::string bridge_script(const InvokeKey& key, std::string_view window_label) {
  std::string script(kBridgeTemplate);
  script = replace_all(std::move(script), "@HANDLER@", js_literal(std::string(kBridgeHandlerName)));
  script = replace_all(std::move(script), "@LABEL@", js_literal(std::string(window_label)));
  // A text of one character, to match the script's comparison with charAt(reply, 0).
  script = replace_all(std::move(script), "@TEXT_MARK@", js_literal(std::string(1, kTextReplyMark)));
  // The key goes in last, so no other replacement runs over a text that already holds it.
  return replace_all(std::move(script), "@KEY@", js_literal(key.reveal_for_page_script()));
}

std::string dialog_script() { return std::string(kDialogScript); }

std::string link_opener_script() { return std::string(kLinkOpenerScript); }

// The payload becomes a JavaScript literal in the script. An event whose name has no listeners is
// dropped by `__emit`, not kept for later ones.
std::string emit_script(std::string_view event, const Json& payload) {
  return "(function(){var t=window.__TESSARO_INTERNALS__;if(t)t.__emit(" + js_literal(std::string(event)) + "," +
         js_literal(payload) + ");})();";
}

// The value of the expression is the answer: false when the bridge is absent or nobody listens,
// otherwise true once the handlers have run. True says only that a listener exists, since `__emit`
// ignores what handlers return and logs what they throw.
std::string close_request_script() {
  return "(function(){var t=window.__TESSARO_INTERNALS__;if(!t||!t.__hasListeners(" +
         js_literal(std::string(kCloseRequestedEvent)) + "))return false;t.__emit(" +
         js_literal(std::string(kCloseRequestedEvent)) + ",null);return true;})();";
}

}  // namespace shell
