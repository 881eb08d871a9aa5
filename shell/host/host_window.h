// One window of the program: a GTK window holding one web view, both owned here.
#pragma once

#include <string>
#include <vector>

#include "shell/bridge/invoke_key.h"
#include "shell/config/app_config.h"
#include "shell/core/app_handle.h"
#include "shell/host/user_activation.h"
#include "shell/host/web_process_end.h"

// The toolkits' types, declared as their own headers declare them, so that including this header
// does not bring in GTK and WebKit. The struct tags are theirs, reserved names included.
// NOLINTBEGIN(bugprone-reserved-identifier)
using GtkWidget = struct _GtkWidget;
using WebKitWebView = struct _WebKitWebView;
using WebKitWebContext = struct _WebKitWebContext;
using WebKitUserContentManager = struct _WebKitUserContentManager;
// NOLINTEND(bugprone-reserved-identifier)

namespace shell {

class WindowHost;

class HostWindow {
 public:
  /// Builds the window from its configuration entry and loads `address` in its web view.
  HostWindow(WindowHost& host, WebKitWebContext* context, const config::WindowConfig& config, const InvokeKey& key,
             const std::vector<std::string>& page_scripts, const std::string& address, bool automation,
             bool developer_extras);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  const std::string& label() const { return label_; }
  WebKitWebView* view() const { return view_; }
  GtkWidget* window() const { return window_; }

  void show();
  void unminimize();
  void focus();
  /// The user's close: the page decides when it listens for close requests, else the window goes.
  void request_close();
  void destroy();
  void start_dragging();
  /// Composited layers or software painting for the page (see the constructor).
  void set_compositing(bool on);
  bool is_focused() const;
  void evaluate(const std::string& script);
  /// Whether a press of the user's in this window may open an outside address now; uses it up.
  bool take_user_activation();
  /// Whether the page was loaded again because the window's web process ended, since the page
  /// last asked: true once for each such load.
  bool take_crash_reload();

 private:
  static void on_script_message(WebKitUserContentManager*, void* message, void* reply, HostWindow* self);
  static int on_delete_event(GtkWidget*, void*, HostWindow* self);
  static void on_destroy(GtkWidget*, HostWindow* self);
  static void on_active_changed(GtkWidget*, void*, HostWindow* self);
  static int on_decide_policy(WebKitWebView*, void* decision, int type, HostWindow* self);
  static int on_permission_request(WebKitWebView*, void* request, HostWindow* self);
  static void on_view_close(WebKitWebView*, HostWindow* self);
  static int on_user_press(GtkWidget*, void* event, HostWindow* self);
  static void on_web_process_terminated(WebKitWebView*, int reason, HostWindow* self);

  WindowHost& host_;
  std::string label_;
  std::string address_;  // the page the window shows, loaded again when its web process ends
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  bool destroyed_ = false;
  bool was_active_ = false;
  UserActivation activation_;
  ReloadGuard reload_guard_;
  bool crash_reload_untold_ = false;  // the page has not yet asked about its last reload
};

}  // namespace shell
