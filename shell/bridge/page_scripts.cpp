#include "shell/bridge/page_scripts.h"

#include "shell/bridge/invoke_key.h"

namespace shell {
namespace {

// Every text placed into a script goes through JSON with ASCII escapes, so no page-supplied
// or file-supplied text can close the literal it sits in.
std::string js_literal(const Json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
}

constexpr std::string_view kBridgeTemplate = R"JS((function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__TESSARO_INTERNALS__')) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var port = handlers && handlers[@HANDLER@];
  if (!port) return;
  var post = port.postMessage.bind(port);
  var key = @KEY@;
  var listeners = new Map();
  function asText(e) {
    if (typeof e === 'string') return e;
    if (e && typeof e.message === 'string') return e.message;
    return String(e);
  }
  function invoke(cmd, args) {
    var text;
    try {
      text = JSON.stringify({ key: key, cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject('invalid args for command ' + String(cmd) + ': ' + asText(e));
    }
    return post(text).then(function (reply) {
      var r = JSON.parse(reply);
      if (r && Object.prototype.hasOwnProperty.call(r, 'ok')) return r.ok;
      throw (r && typeof r.err === 'string') ? r.err : JSON.stringify(r && r.err);
    }, function (e) { throw asText(e); });
  }
  function listen(event, handler) {
    var name = String(event);
    var set = listeners.get(name);
    if (!set) { set = new Set(); listeners.set(name, set); }
    var entry = { handler: handler };
    set.add(entry);
    return function () { set.delete(entry); };
  }
  function emit(event, payload) {
    var set = listeners.get(String(event));
    if (!set) return;
    Array.from(set).forEach(function (entry) {
      try { entry.handler(payload); } catch (e) { console.error(e); }
    });
  }
  function hasListeners(event) {
    var set = listeners.get(String(event));
    return !!set && set.size > 0;
  }
  Object.defineProperty(window, '__TESSARO_INTERNALS__', {
    value: Object.freeze({
      metadata: Object.freeze({ currentWindow: Object.freeze({ label: @LABEL@ }) }),
      invoke: invoke,
      listen: listen,
      __emit: emit,
      __hasListeners: hasListeners
    }),
    writable: false, enumerable: false, configurable: false
  });
})();
)JS";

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

constexpr std::string_view kLinkOpenerScript = R"JS((function () {
  'use strict';
  var shell = window.__TESSARO_INTERNALS__;
  if (!shell) return;
  var qualifying = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (e) {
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
  return replace_all(std::move(script), "@KEY@", js_literal(key.reveal_for_page_script()));
}

std::string dialog_script() { return std::string(kDialogScript); }

std::string link_opener_script() { return std::string(kLinkOpenerScript); }

std::string emit_script(std::string_view event, const Json& payload) {
  return "(function(){var t=window.__TESSARO_INTERNALS__;if(t)t.__emit(" + js_literal(std::string(event)) + "," +
         js_literal(payload) + ");})();";
}

std::string close_request_script() {
  return "(function(){var t=window.__TESSARO_INTERNALS__;if(!t||!t.__hasListeners(" +
         js_literal(std::string(kCloseRequestedEvent)) + "))return false;t.__emit(" +
         js_literal(std::string(kCloseRequestedEvent)) + ",null);return true;})();";
}

}  // namespace shell
