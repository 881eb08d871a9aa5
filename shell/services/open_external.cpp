/*
 * Launches the default handler through GIO; a file takes the same route once its path has become a
 * URI.
 */
#include "shell/services/open_external.h"

#include <gio/gio.h>

#include <string>

namespace shell {

Status open_external(std::string_view address) {
  std::string uri(address);
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    std::string message = error ? error->message : "no handler";
    if (error) g_error_free(error);
    return fail("could not open " + uri + ": " + message);
  }
  return {};
}

Status open_path_external(std::string_view path) {
  GFile* file = g_file_new_for_path(std::string(path).c_str());
  char* uri = g_file_get_uri(file);
  g_object_unref(file);
  Status status = open_external(uri);
  g_free(uri);
  return status;
}

}  // namespace shell
