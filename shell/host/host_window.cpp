#include "shell/host/host_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <optional>
#include <string>

#include "shell/bridge/bridge_message.h"
#include "shell/bridge/page_scripts.h"
#include "shell/host/window_host.h"
#include "shell/services/open_external.h"

namespace shell {
namespace {

void add_script(WebKitUserContentManager* content, const std::string& source) {
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

#ifdef TESSARO_TEST_HOOKS
// A test build runs one more script in its pages when TESSARO_E2E_PAGE_SCRIPT names a file: the
// benchmarks read the page's own timings with it, from the console, without a driver.
std::optional<std::string> test_page_script() {
  const char* path = g_getenv("TESSARO_E2E_PAGE_SCRIPT");
  if (!path || !*path) return std::nullopt;
  gchar* text = nullptr;
  if (!g_file_get_contents(path, &text, nullptr, nullptr)) {
    std::fprintf(stderr, "the test page script %s cannot be read\n", path);
    return std::nullopt;
  }
  std::string script(text);
  g_free(text);
  return script;
}
#endif

// Shown in place of a page whose web process kept ending: a document without script, so that
// nothing of it can end the process again.
constexpr char kGaveUpPage[] = R"HTML(<!doctype html>
<html lang="es"><head><meta charset="utf-8"><title>Corvela Tessaro</title>
<style>:root{color-scheme:light dark}body{margin:0;height:100vh;display:grid;place-items:center;font:15px/1.5 system-ui,sans-serif}p{max-width:32em;margin:0 24px}</style>
</head><body><p>Esta ventana dejó de funcionar varias veces seguidas. Tus notas siguen en esta computadora; cerrá y abrí la app para volver a intentar.</p></body></html>
)HTML";

// Identifies a window across asynchronous callbacks that may outlive it.
struct WindowRef {
  WindowHost* host;
  std::string label;
};

}  // namespace

HostWindow::HostWindow(WindowHost& host, WebKitWebContext* context, const config::WindowConfig& config,
                       const InvokeKey& key, const std::vector<std::string>& page_scripts, const std::string& address,
                       bool automation, bool developer_extras)
    : host_(host), label_(config.label), address_(address) {
  content_ = webkit_user_content_manager_new();
  add_script(content_, bridge_script(key, label_));
  for (const auto& script : page_scripts) add_script(content_, script);
  bool console_to_stdout = automation;
#ifdef TESSARO_TEST_HOOKS
  if (auto script = test_page_script()) {
    add_script(content_, *script);
    console_to_stdout = true;
  }
#endif
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content_, std::string(kBridgeHandlerName).c_str(), nullptr);
  g_signal_connect(content_, ("script-message-with-reply-received::" + std::string(kBridgeHandlerName)).c_str(),
                   G_CALLBACK(on_script_message), this);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, developer_extras);
  // The microphone picker lists and previews inputs; each request still needs the permission below.
  webkit_settings_set_enable_media_stream(settings, TRUE);
  // Under a driver, or with a test page script, the page's console goes to standard output,
  // where the tests read it.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, console_to_stdout);
  // A page of text paints sooner in software: composited layers cost the web process a GL
  // context at start and work on every frame, which on a machine without a GPU is about half of
  // the page's way to its first paint and a part of every key's. A backdrop blur is only drawn
  // on composited layers, so the page asks for them while it shows one (set_compositing).
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content_,
                                       "settings", settings, "is-controlled-by-automation", automation ? TRUE : FALSE,
                                       nullptr));
  // Both objects are kept alive by us until the destructor, past the window's own destroy.
  g_object_ref_sink(view_);
  g_object_unref(settings);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref(window_);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  GdkGeometry limits{};
  limits.min_width = config.min_width;
  limits.min_height = config.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_accept_focus(window, TRUE);
  gtk_window_set_focus_on_map(window, config.focus);
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active_changed), this);
  // Before the view and the window handle them (the handlers answer FALSE): keys reach the
  // toplevel first, pointer and touch presses the view under them.
  g_signal_connect(window_, "key-press-event", G_CALLBACK(on_user_press), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_user_press), this);
  g_signal_connect(view_, "touch-event", G_CALLBACK(on_user_press), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission_request), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

  webkit_web_view_load_uri(view_, address.c_str());
  gtk_widget_show(GTK_WIDGET(view_));
  if (config.visible) show();
  if (config.visible && config.focus) focus();
}

HostWindow::~HostWindow() {
  if (content_) {
    g_signal_handlers_disconnect_by_data(content_, this);
    webkit_user_content_manager_unregister_script_message_handler(content_, std::string(kBridgeHandlerName).c_str());
  }
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    if (!destroyed_) gtk_widget_destroy(window_);
    g_object_unref(window_);
  }
  if (view_) g_object_unref(view_);
  if (content_) g_object_unref(content_);
}

void HostWindow::show() { gtk_widget_show(window_); }

void HostWindow::unminimize() { gtk_window_deiconify(GTK_WINDOW(window_)); }

void HostWindow::focus() { gtk_window_present(GTK_WINDOW(window_)); }

void HostWindow::set_compositing(bool on) {
  webkit_settings_set_hardware_acceleration_policy(
      webkit_web_view_get_settings(view_),
      on ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

bool HostWindow::is_focused() const { return gtk_window_is_active(GTK_WINDOW(window_)); }

bool HostWindow::take_user_activation() { return activation_.take(UserActivation::Clock::now()); }

void HostWindow::destroy() {
  if (!destroyed_) gtk_widget_destroy(window_);
}

void HostWindow::start_dragging() {
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, GDK_CURRENT_TIME);
}

void HostWindow::evaluate(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void HostWindow::request_close() {
  // A page that no longer answers cannot decide; the window goes so the user is not stuck.
  if (!webkit_web_view_get_is_web_process_responsive(view_)) {
    destroy();
    return;
  }
  auto* ref = new WindowRef{&host_, label_};
  webkit_web_view_evaluate_javascript(
      view_, close_request_script().c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<WindowRef> ref(static_cast<WindowRef*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        bool page_handles = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        if (!page_handles) (void)ref->host->request_window(ref->label, WindowRequest::Destroy);
      },
      ref);
}

void HostWindow::on_script_message(WebKitUserContentManager*, void* message, void* reply, HostWindow* self) {
  auto* value = static_cast<JSCValue*>(message);
  auto* script_reply = static_cast<WebKitScriptMessageReply*>(reply);
  std::string text;
  if (jsc_value_is_string(value)) {
    char* raw = jsc_value_to_string(value);
    text = raw ? raw : "";
    g_free(raw);
  }
  const char* address = webkit_web_view_get_uri(self->view_);
  JSCContext* js = jsc_value_get_context(value);
  g_object_ref(js);
  webkit_script_message_reply_ref(script_reply);
  WindowHost* host = &self->host_;
  Replier replier([host, js, script_reply](CommandReply answer) {
    std::string encoded = encode_reply(std::move(answer));
    host->dispatch_main([js, script_reply, encoded = std::move(encoded)] {
      // From bytes, not a C string: a text reply may hold NUL.
      GBytes* bytes = g_bytes_new_static(encoded.data(), encoded.size());
      JSCValue* result = jsc_value_new_string_from_bytes(js, bytes);
      g_bytes_unref(bytes);
      webkit_script_message_reply_return_value(script_reply, result);
      g_object_unref(result);
      webkit_script_message_reply_unref(script_reply);
      g_object_unref(js);
    });
  });
  self->host_.on_bridge_message(self->label_, address ? address : "", text, replier);
}

int HostWindow::on_delete_event(GtkWidget*, void*, HostWindow* self) {
  self->request_close();
  return TRUE;
}

void HostWindow::on_destroy(GtkWidget*, HostWindow* self) {
  self->destroyed_ = true;
  self->host_.on_window_destroyed(self->label_);
}

void HostWindow::on_active_changed(GtkWidget*, void*, HostWindow* self) {
  bool active = gtk_window_is_active(GTK_WINDOW(self->window_));
  if (active == self->was_active_) return;
  self->was_active_ = active;
  self->evaluate(emit_script(kFocusChangedEvent, Json{{"focused", active}}));
}

int HostWindow::on_decide_policy(WebKitWebView*, void* decision, int type, HostWindow* self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  std::string address = webkit_uri_request_get_uri(request);
  bool own = address_has_origin(address, self->host_.page_origin()) || address == "about:blank";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && own) return FALSE;
  // Nothing else is loaded inside the window. A web address goes to the system browser only just
  // after a press of the user's in this window, which the press then uses up: a page script that
  // sets the location, submits a form, adds a refresh or clicks a link of its own must not open
  // anything. The window's own input decides, as for the opener command, rather than the engine's
  // gesture flag, so both ways out follow one rule.
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  const bool web_address = address.starts_with("http://") || address.starts_with("https://");
  if (!own && web_address && self->take_user_activation()) (void)open_external(address);
  return TRUE;
}

int HostWindow::on_user_press(GtkWidget*, void* event, HostWindow* self) {
  // The input events after which browsers count a page as activated: a key other than Escape
  // (and other than a modifier alone), a mouse button, the end of a touch.
  auto* any = static_cast<GdkEvent*>(event);
  bool activates = false;
  switch (any->type) {
    case GDK_KEY_PRESS: activates = any->key.keyval != GDK_KEY_Escape && !any->key.is_modifier; break;
    case GDK_BUTTON_PRESS:
    case GDK_TOUCH_END: activates = true; break;
    default: break;
  }
  if (activates) self->activation_.record(UserActivation::Clock::now());
  return FALSE;
}

int HostWindow::on_permission_request(WebKitWebView* view, void* request, HostWindow* self) {
  // The microphone, for the page's own dictation microphone picker: audio only (no camera, no
  // screen), and only while the view shows the app's own page; the same page may read the
  // inputs' labels. Everything else is refused.
  const char* shown = webkit_web_view_get_uri(view);
  const bool own_page = shown && address_has_origin(shown, self->host_.page_origin());
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request) && own_page) {
    webkit_permission_request_allow(WEBKIT_PERMISSION_REQUEST(request));
    return TRUE;
  }
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const char* uri = webkit_web_view_get_uri(view);
    const bool audio_only = webkit_user_media_permission_is_for_audio_device(media) &&
                            !webkit_user_media_permission_is_for_video_device(media) &&
                            !webkit_user_media_permission_is_for_display_device(media);
    if (audio_only && uri && address_has_origin(uri, self->host_.page_origin())) {
      webkit_permission_request_allow(WEBKIT_PERMISSION_REQUEST(request));
      return TRUE;
    }
  }
  webkit_permission_request_deny(WEBKIT_PERMISSION_REQUEST(request));
  return TRUE;
}

void HostWindow::on_view_close(WebKitWebView*, HostWindow* self) { self->destroy(); }

bool HostWindow::take_crash_reload() {
  bool untold = crash_reload_untold_;
  crash_reload_untold_ = false;
  return untold;
}

void HostWindow::on_web_process_terminated(WebKitWebView*, int reason, HostWindow* self) {
  WebProcessEnd end = WebProcessEnd::Crashed;
  if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) end = WebProcessEnd::ExceededMemoryLimit;
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) end = WebProcessEnd::EndedByProgram;
  const bool closing = self->destroyed_ || !self->host_.loop_running();
  const WebProcessEndAction action = self->reload_guard_.on_end(end, closing, ReloadGuard::Clock::now());
  std::fprintf(stderr, "the web process of window %s ended (%s): %s\n", self->label_.c_str(), to_string(end),
               to_string(action));
  switch (action) {
    case WebProcessEndAction::Nothing: break;
    case WebProcessEndAction::Reload:
      // The new page starts in software painting, as at start: a page that held compositing
      // when its process ended never lets go of it.
      self->set_compositing(false);
      self->crash_reload_untold_ = true;
      webkit_web_view_load_uri(self->view_, self->address_.c_str());
      break;
    case WebProcessEndAction::GiveUp:
      self->crash_reload_untold_ = false;
      webkit_web_view_load_html(self->view_, kGaveUpPage, "about:blank");
      break;
  }
}

}  // namespace shell
