/*
 * Shows message boxes and file choosers for page commands without blocking: each command opens a
 * GTK dialog and returns, and the reply is sent later from the dialog's response handler. Until
 * then a heap-allocated PendingDialog carries the replier, owned by the signal connection and
 * deleted by its destroy notifier. A chosen path is admitted to the file scopes before it is sent
 * back, so it is already admitted when the page receives it.
 */
#include "shell/services/dialog_service.h"

#include <gtk/gtk.h>

#include "shell/bridge/page_scripts.h"
#include "shell/core/app_handle.h"
#include "shell/os/canonical_path.h"
#include "shell/services/dialog_text.h"
#include "shell/services/file_scopes.h"
#include "shell/services/scripted_dialogs.h"
#include "shell/services/service_calls.h"

namespace shell {
namespace {

struct PendingDialog {
  Replier reply;
  // Borrowed, so the handle must outlive the dialog.
  AppHandle* app;
  bool directory = false;
  bool recursive = false;
};

// Names other than these two fall back to a lone OK button.
GtkButtonsType buttons_for(std::string_view buttons) {
  if (buttons == "OkCancel") return GTK_BUTTONS_OK_CANCEL;
  if (buttons == "YesNo") return GTK_BUTTONS_YES_NO;
  return GTK_BUTTONS_OK;
}

GtkMessageType type_for(std::string_view kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

void show_message(CommandRequest request) {
  const Json& args = request.args;
  std::string message = shown_dialog_text(text_or(args, "message", {}));
  std::string title = shown_dialog_text(text_or(args, "title", {}));
  std::string kind = text_or(args, "kind", "info");
  std::string buttons = text_or(args, "buttons", "Ok");
  // The text goes in as an argument of "%s", never as the format itself.
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type_for(kind), buttons_for(buttons), "%s", message.c_str());
  if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  auto* pending = new PendingDialog{std::move(request.reply), request.app};
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* self, int response, PendingDialog* state) {
        // Closing the window gives neither response and so answers false, as Cancel and No do. The
        // reply comes before the destroy, which drops the connection and with it the state.
        state->reply.send(CommandReply::success(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES));
        gtk_widget_destroy(GTK_WIDGET(self));
      }),
      pending, [](gpointer data, GClosure*) { delete static_cast<PendingDialog*>(data); }, GConnectFlags(0));
  gtk_widget_show(dialog);
}

void add_filters(GtkFileChooser* chooser, const Json& filters) {
  if (!filters.is_array()) return;
  for (const auto& entry : filters) {
    if (!entry.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_or(entry, "name", {}).c_str());
    for (const auto& extension : array_or_empty(entry, "extensions")) {
      // An extension of "png" becomes the pattern "*.png"; entries that are not strings are
      // skipped.
      if (extension.is_string()) gtk_file_filter_add_pattern(filter, ("*." + extension.get<std::string>()).c_str());
    }
    // The chooser takes over the new filter's floating reference, so nothing here frees it.
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// What the user chose becomes reachable through the file service, in both spellings.
void admit_choice(FileScopes& scopes, const std::string& path, bool directory, bool recursive) {
  std::vector<std::string> spellings{path};
  // A path reached through a symbolic link has two spellings, and a later request may use either.
  // When it cannot be resolved, or resolves to itself, only the chosen one is admitted.
  if (auto canonical = canonicalize(path, FinalComponent::Follow); canonical && *canonical != path) {
    spellings.push_back(*canonical);
  }
  for (const auto& spelling : spellings) {
    // A tree needs both flags; a folder chosen without "recursive" goes through allow_file like a
    // single file.
    if (directory && recursive) scopes.allow_tree(spelling);
    else scopes.allow_file(spelling);
  }
}

void show_chooser(CommandRequest request, bool save) {
  const Json& args = request.args;
  // A save request ignores "directory", so its choice is admitted as a single file even with
  // "recursive" set.
  bool directory = !save && bool_or(args, "directory", false);
  GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = text_or(args, "title", {});
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), nullptr, action, nullptr, nullptr);
  GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_select_multiple(as_chooser, FALSE);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
  if (!save) gtk_file_chooser_set_create_folders(as_chooser, bool_or(args, "canCreateDirectories", true));
  std::string default_path = text_or(args, "defaultPath", {});
  // A default that is an existing folder is simply opened. For a save the file need not exist yet,
  // so "/tmp/out/a.txt" is split into the folder "/tmp/out" and the suggested name "a.txt"; an
  // open request preselects the file itself.
  if (!default_path.empty()) {
    if (g_file_test(default_path.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(as_chooser, default_path.c_str());
    } else if (save) {
      char* folder = g_path_get_dirname(default_path.c_str());
      char* base = g_path_get_basename(default_path.c_str());
      gtk_file_chooser_set_current_folder(as_chooser, folder);
      gtk_file_chooser_set_current_name(as_chooser, base);
      g_free(folder);
      g_free(base);
    } else {
      gtk_file_chooser_set_filename(as_chooser, default_path.c_str());
    }
  }
  add_filters(as_chooser, array_or_empty(args, "filters"));
  // Moving the reply out leaves args intact, which refers into the request and is still read here
  // for "recursive".
  auto* pending =
      new PendingDialog{std::move(request.reply), request.app, directory, bool_or(args, "recursive", false)};
  g_signal_connect_data(
      chooser, "response", G_CALLBACK(+[](GtkNativeDialog* self, int response, PendingDialog* state) {
        // Stays null when the user cancels or the choice has no local file name, so the page gets
        // a successful null rather than an error.
        Json chosen = nullptr;
        if (response == GTK_RESPONSE_ACCEPT) {
          if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(self))) {
            std::string path = name;
            g_free(name);
            admit_choice(state->app->file_scopes(), path, state->directory, state->recursive);
            chosen = path;
          }
        }
        state->reply.send(CommandReply::success(chosen));
        // Releases the reference from gtk_file_chooser_native_new, which kept the chooser alive
        // while it was shown; the state goes with it.
        g_object_unref(self);
      }),
      pending, [](gpointer data, GClosure*) { delete static_cast<PendingDialog*>(data); }, GConnectFlags(0));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

#ifdef TESSARO_TEST_HOOKS
// A test build answers from the dialog script when one is named; what is chosen is admitted
// to the scopes exactly as a person's choice would be.
bool answer_from_script(std::string_view command, CommandRequest& request) {
  // A result of true means a reply has been sent, a script error included; false leaves the
  // request whole for the real dialog.
  auto script = scripted_dialogs_path();
  if (!script) return false;
  auto answer = take_scripted_answer(*script, command, request.args);
  if (!answer) {
    request.reply.send(CommandReply::error(answer.error().message));
    return true;
  }
  if (answer->is_string() && command != "message") {
    bool directory = command == "open" && bool_or(request.args, "directory", false);
    admit_choice(request.app->file_scopes(), answer->get<std::string>(), directory,
                 bool_or(request.args, "recursive", false));
  }
  request.reply.send(CommandReply::success(*answer));
  return true;
}
#endif

class DialogService final : public ShellService {
 public:
  std::string_view name() const override { return "dialog"; }
  std::vector<std::string> page_scripts() const override { return {dialog_script()}; }
  void call(std::string_view command, CommandRequest request, const config::CommandGrant&) override {
#ifdef TESSARO_TEST_HOOKS
    if (answer_from_script(command, request)) return;
#endif
    if (command == "message") return show_message(std::move(request));
    if (command == "open") return show_chooser(std::move(request), false);
    if (command == "save") return show_chooser(std::move(request), true);
    request.reply.send(CommandReply::error("Command " + request.name + " not found"));
  }
};

}  // namespace

std::unique_ptr<ShellService> make_dialog_service() { return std::make_unique<DialogService>(); }

}  // namespace shell
