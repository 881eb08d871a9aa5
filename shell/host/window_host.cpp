/*
 * Runs the GTK main loop, keeps the windows by label and passes on the commands their pages send.
 * build() has to succeed before run(), since windows are made from the web context it creates.
 * Calls that look up a window by label go through on_main_thread, which works at once on the main
 * thread and otherwise hands the work to main_calls_, opened just before the loop and closed after
 * it. A page's message must pass parsing, the key and the origin check before a handler gets it.
 * When the last window goes, the loop quits and run() answers the exit code.
 */
#include "shell/host/window_host.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>

#include "shell/bridge/bridge_message.h"
#include "shell/bridge/page_scripts.h"
#include "shell/config/version.h"
#include "shell/core/text_cut.h"
#include "shell/host/caret_rest.h"
#include "shell/host/host_window.h"
#include "shell/host/page_server.h"
#include "shell/host/window_icons.h"

namespace shell {
namespace {

constexpr const char* kPageScheme = "tessaro";
// Ten times the default of 30 s, so a tenth as many measurements.
constexpr double kMemoryPollSeconds = 300;

gboolean run_job(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_job(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// Queues a job for a later turn of the main loop, from any thread. GLib carries only a pointer, so
// the job moves to the heap; run_job runs it once and free_job deletes it when the source is
// removed. G_PRIORITY_DEFAULT puts jobs level with ordinary events, not behind redraws as an idle
// source's usual priority would.
void post_to_main_loop(std::function<void()> job) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new std::function<void()>(std::move(job)), free_job);
}

// Tells on_main_thread at compile time whether a return type has room for an error.
template <class T>
inline constexpr bool is_expected_v = false;
template <class T, class E>
inline constexpr bool is_expected_v<std::expected<T, E>> = true;

std::string origin_of(const std::string& address) {
  auto scheme_end = address.find("://");
  if (scheme_end == std::string::npos) return address;
  auto path_start = address.find('/', scheme_end + 3);
  return path_start == std::string::npos ? address : address.substr(0, path_start);
}

}  // namespace

// Without a default label the compiler can warn when a new kind has no text; the last return
// answers for a value outside the enumerators.
const char* to_string(RunEventKind kind) {
  switch (kind) {
    case RunEventKind::Ready: return "ready";
    case RunEventKind::WindowDestroyed: return "window-destroyed";
    case RunEventKind::ExitRequested: return "exit-requested";
    case RunEventKind::Exit: return "exit";
  }
  return "unknown";
}

const char* to_string(WindowRequest request) {
  switch (request) {
    case WindowRequest::Unminimize: return "unminimize";
    case WindowRequest::Show: return "show";
    case WindowRequest::Focus: return "focus";
    case WindowRequest::Close: return "close";
    case WindowRequest::Destroy: return "destroy";
    case WindowRequest::StartDragging: return "start-dragging";
    case WindowRequest::StartCompositing: return "start-compositing";
    case WindowRequest::StopCompositing: return "stop-compositing";
  }
  return "unknown";
}

WindowHost::WindowHost(const config::AppConfig& config, const PageAssets* assets, HostOptions options,
                       std::shared_ptr<StateRegistry> states, std::shared_ptr<FileScopes> scopes)
    : config_(config),
      assets_(assets),
      options_(std::move(options)),
      states_(std::move(states)),
      scopes_(std::move(scopes)),
      key_(InvokeKey::generate()),
      main_thread_(std::this_thread::get_id()),
      main_calls_(&post_to_main_loop) {
  // The origin set here is the one on_bridge_message demands of a page that sends a command, so it
  // has to match the address the windows load.
  if (options_.dev_server) {
    start_address_ = config_.dev_url;
    page_origin_ = origin_of(config_.dev_url);
  } else {
    page_origin_ = std::string(kPageScheme) + "://localhost";
    start_address_ = page_origin_ + "/";
  }
}

// The windows go first, while the page server and web context they were made with still exist; the
// host's own reference to the context is dropped last.
WindowHost::~WindowHost() {
  windows_.clear();
  caret_rest_.reset();
  page_server_.reset();
  if (context_) g_object_unref(static_cast<WebKitWebContext*>(context_));
}

Status WindowHost::build() {
  // Unlike gtk_init, this answers false when no display can be opened instead of ending the
  // program.
  if (!gtk_init_check(nullptr, nullptr)) return fail("no se pudo abrir la pantalla");
  // The first callback answers false while a dialog of GTK's own is shown; the second sends the
  // event to the page of every window.
  caret_rest_ = std::make_unique<CaretRest>([this] { return !gtk_window_shown(); },
                                            [this] {
                                              for (const auto& [label, window] : windows_)
                                                window->evaluate(emit_script(kCaretRestedEvent, nullptr));
                                            });
  // The web views take their scrollbars from this setting. Overlay scrollbars fade in and out by
  // themselves some two seconds after a page loads, so the window went on changing for about
  // five seconds after each start; classic ones are drawn once with the page.
  g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
  // Built-in images, checked by the tests; should one not decode, the windows go without an icon.
  if (auto icons = set_window_icons(config_.window_icons); !icons) {
    std::fprintf(stderr, "%s\n", icons.error().describe().c_str());
  }
  // The engine's processes measure their own memory on a timer, every 30 s by default; in a web
  // process holding a long note one measurement takes some 50 ms of processor time, most of what
  // the program would use at rest. Measured less often, the same limits still hold.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(pressure, kMemoryPollSeconds);
  // This call concerns the network process and has to come before the first data manager is
  // created. The web processes get the same settings through the context's property, which can be
  // set only at construction.
  webkit_website_data_manager_set_memory_pressure_settings(pressure);
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", options_.web_data_dir.c_str(), "base-cache-directory",
                                      options_.web_cache_dir.c_str(), nullptr);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                  "memory-pressure-settings", pressure, nullptr));
  // The context has its own copy of the settings and its own reference to the data manager, so
  // both can be let go here.
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(data);
  context_ = context;
  if (!options_.dev_server) {
    if (!assets_) return fail("the embedded page is missing");
    page_server_ = std::make_unique<PageServer>(*assets_, config_.security_policy);
    // WebKit keeps the bare pointer to the page server and is given no function to free it:
    // page_server_ stays the owner and has to outlive the requests.
    webkit_web_context_register_uri_scheme(context, kPageScheme, &PageServer::on_request, page_server_.get(), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // A secure scheme lets the page use what browsers keep for secure contexts; a CORS-enabled one
    // lets requests to it take part in cross-origin checks.
    webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
  }
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    // The unary plus turns each captureless lambda into the plain function pointer that G_CALLBACK
    // casts, so the host travels as user data. The session gets its view from automation_view()
    // when it asks for one.
    g_signal_connect(context, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, WindowHost* host) {
                       WebKitApplicationInfo* info = webkit_application_info_new();
                       webkit_application_info_set_name(info, host->config_.product_name.c_str());
                       webkit_application_info_set_version(info, config::kVersionMajor, config::kVersionMinor,
                                                           config::kVersionPatch);
                       webkit_automation_session_set_application_info(session, info);
                       webkit_application_info_unref(info);
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, WindowHost* h) -> WebKitWebView* {
                                          return static_cast<WebKitWebView*>(h->automation_view());
                                        }),
                                        host);
                     }),
                     this);
  }
  return {};
}

bool WindowHost::gtk_window_shown() const {
  // A dialog's fields blink by the same settings; its own windows (menus, tooltips) are popups.
  GList* toplevels = gtk_window_list_toplevels();
  bool shown = false;
  // Stops at the first mapped top-level window that no entry of windows_ owns. The list belongs to
  // the caller but the widgets in it do not, hence g_list_free alone.
  for (GList* item = toplevels; item && !shown; item = item->next) {
    auto* window = GTK_WIDGET(item->data);
    if (gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_TOPLEVEL || !gtk_widget_get_mapped(window))
      continue;
    shown =
        std::none_of(windows_.begin(), windows_.end(), [&](const auto& own) { return own.second->window() == window; });
  }
  g_list_free(toplevels);
  return shown;
}

// Builds "main" if the session asks before it exists, even when it is not set to be created at
// start. run() skips labels already present, so it is not built twice. Null when the configuration
// has no such window or it could not be built.
void* WindowHost::automation_view() {
  auto it = windows_.find("main");
  if (it == windows_.end()) {
    for (const auto& window : config_.windows) {
      if (window.label == "main") (void)build_window(window);
    }
    it = windows_.find("main");
  }
  return it == windows_.end() ? nullptr : it->second->view();
}

int WindowHost::run(RunEventHook hook) {
  hook_ = std::move(hook);
  // The thread that runs the loop counts as the main one from here on, whichever thread
  // constructed the host.
  main_thread_ = std::this_thread::get_id();
  // Queued before the loop starts, so it runs inside gtk_main and gtk_main_quit has a loop to end.
  // The order is windows, setup hook, Ready: the setup hook finds the starting windows in place. A
  // failure skips the rest and sets exit code 101, yet Exit is still announced after the loop.
  dispatch_main([this] {
    for (const auto& window : config_.windows) {
      if (!window.create_at_start || windows_.contains(window.label)) continue;
      if (auto built = build_window(window); !built) {
        std::fprintf(stderr, "error al preparar la ventana %s: %s\n", window.label.c_str(),
                     built.error().message.c_str());
        exit_code_ = 101;
        gtk_main_quit();
        return;
      }
    }
    if (setup_hook_) {
      if (auto set_up = setup_hook_(*this); !set_up) {
        std::fprintf(stderr, "error al preparar Corvela Tessaro: %s\n", set_up.error().message.c_str());
        exit_code_ = 101;
        gtk_main_quit();
        return;
      }
    }
    hook_(*this, {RunEventKind::Ready, {}});
  });
  loop_running_ = true;
  main_calls_.open();
  gtk_main();
  loop_running_ = false;
  // A task waiting for a window now would wait for ever, and so would the join with it.
  main_calls_.close();
  hook_(*this, {RunEventKind::Exit, {}});
  return exit_code_;
}

// gtk_main_quit needs a running loop, so before one starts only the flag is set. The flag can
// still be read through restart_requested() once run() has returned.
void WindowHost::request_restart() {
  restart_requested_ = true;
  if (loop_running_) gtk_main_quit();
}

Status WindowHost::build_window(const config::WindowConfig& window) {
  if (!is_main_thread()) {
    return on_main_thread([&] { return build_window(window); });
  }
  // Checked before the emplace, which would otherwise construct a second window only to discard it
  // because the key is taken.
  if (windows_.contains(window.label)) return fail("a window labelled " + window.label + " exists");
  std::string address = start_address_;
  if (!options_.dev_server && window.url != "index.html") address = page_origin_ + "/" + window.url;
  windows_.emplace(window.label,
                   std::make_unique<HostWindow>(*this, static_cast<WebKitWebContext*>(context_), window, key_,
                                                page_scripts_, address, options_.automation, options_.dev_server));
  return {};
}

void WindowHost::dispatch_main(std::function<void()> job) { post_to_main_loop(std::move(job)); }

template <class F>
auto WindowHost::on_main_thread(F work) -> decltype(work()) {
  // Queuing the work and waiting for it on the main thread would block the very loop that has to
  // run it.
  if (is_main_thread()) return work();
  using R = decltype(work());
  // Without a running loop the work would never run: a status or result says so as a failure,
  // so no caller reads "done" for an event that was never sent; a plain value (a window test,
  // a list of windows) answers its empty value.
  R refused{};
  if constexpr (is_expected_v<R>) refused = fail("the event loop is not running");
  return main_calls_.call(std::move(work), std::move(refused));
}

// From another thread, false can also mean that the loop is not running.
bool WindowHost::window_by_label(std::string_view label) {
  return on_main_thread([&] { return windows_.find(label) != windows_.end(); });
}

// Labels come in the map's sorted order, not in order of creation, and are copied so that the list
// can leave the main thread.
std::vector<std::string> WindowHost::web_view_windows() {
  return on_main_thread([&] {
    std::vector<std::string> labels;
    labels.reserve(windows_.size());
    for (const auto& [label, window] : windows_) labels.push_back(label);
    return labels;
  });
}

Status WindowHost::emit_to_label(std::string_view label, std::string_view event, const Json& payload) {
  return on_main_thread([&]() -> Status {
    auto it = windows_.find(label);
    if (it == windows_.end()) return fail("no window labelled " + std::string(label));
    // Success means that the window existed and was given the script; it says nothing of what the
    // page did with it.
    it->second->evaluate(emit_script(event, payload));
    return {};
  });
}

Status WindowHost::request_window(std::string_view label, WindowRequest request) {
  return on_main_thread([&]() -> Status {
    auto it = windows_.find(label);
    if (it == windows_.end()) return fail("no window labelled " + std::string(label));
    HostWindow& window = *it->second;
    switch (request) {
      case WindowRequest::Unminimize: window.unminimize(); break;
      case WindowRequest::Show: window.show(); break;
      case WindowRequest::Focus: window.focus(); break;
      case WindowRequest::Close: window.request_close(); break;
      // Should this lead to on_window_destroyed during the call, the entry leaves windows_ at once
      // but the object is deleted in a later turn of the loop, so the reference still holds here.
      case WindowRequest::Destroy: window.destroy(); break;
      case WindowRequest::StartDragging: window.start_dragging(); break;
      case WindowRequest::StartCompositing: window.set_compositing(true); break;
      case WindowRequest::StopCompositing: window.set_compositing(false); break;
    }
    return {};
  });
}

// A missing window is an error and not false, so callers can tell it from a window without focus.
Result<bool> WindowHost::is_focused(std::string_view label) {
  return on_main_thread([&]() -> Result<bool> {
    auto it = windows_.find(label);
    if (it == windows_.end()) return fail("no window labelled " + std::string(label));
    return it->second->is_focused();
  });
}

// A missing window or a stopped loop answers false, so it counts as no activation by the user.
bool WindowHost::take_user_activation(std::string_view label) {
  return on_main_thread([&] {
    auto it = windows_.find(label);
    return it != windows_.end() && it->second->take_user_activation();
  });
}

Result<bool> WindowHost::take_crash_reload(std::string_view label) {
  return on_main_thread([&]() -> Result<bool> {
    auto it = windows_.find(label);
    if (it == windows_.end()) return fail("no window labelled " + std::string(label));
    return it->second->take_crash_reload();
  });
}

// Each path either replies or hands the replier on inside the request. The checks run from the
// text inwards: its form, then the key, then the page's origin, and no handler sees a message that
// fails one.
void WindowHost::on_bridge_message(const std::string& label, const std::string& page_address, const std::string& text,
                                   const Replier& replier) {
  auto message = parse_bridge_message(text);
  if (!message) {
    replier.send(CommandReply::error(message.error().message));
    return;
  }
  if (!key_.matches(message->key)) {
    replier.send(CommandReply::error("invalid invoke key"));
    return;
  }
  if (!address_has_origin(page_address, page_origin_)) {
    replier.send(CommandReply::error("commands are accepted only from the application's own page"));
    return;
  }
  // The name is copied while the arguments are moved: the request is given away below, and the
  // error reply still needs the name and the replier.
  CommandRequest request{message->cmd, std::move(message->args), label, this, replier};
  if (request.name.starts_with("plugin:")) {
    // A service handler returns nothing, so it has to answer unknown "plugin:" names itself; the
    // error here covers only a host without such a handler.
    if (service_handler_) service_handler_(std::move(request));
    else replier.send(CommandReply::error("Command " + echoed(message->cmd) + " not found"));
    return;
  }
  // False has to mean that the handler did not reply, since the error is then sent here.
  if (!command_handler_ || !command_handler_(std::move(request))) {
    replier.send(CommandReply::error("Command " + echoed(message->cmd) + " not found"));
  }
}

void WindowHost::on_window_destroyed(const std::string& label) {
  auto it = windows_.find(label);
  // A label already removed is ignored, so the hooks hear of each window's end once.
  if (it == windows_.end()) return;
  // The window object is inside its own destroy signal: release it once the signal is over.
  HostWindow* gone = it->second.release();
  windows_.erase(it);
  dispatch_main([gone] { delete gone; });
  hook_(*this, {RunEventKind::WindowDestroyed, label});
  // Tested after the hook, with the entry already erased: a window built by the hook on
  // WindowDestroyed keeps the loop running. ExitRequested only announces the end, as the quit
  // follows whatever its hook does.
  if (windows_.empty()) {
    hook_(*this, {RunEventKind::ExitRequested, {}});
    gtk_main_quit();
  }
}

}  // namespace shell
