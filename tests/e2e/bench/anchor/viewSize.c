// A GTK module the start-up benchmark loads into MiniBrowser (GTK_MODULES): it gives the web
// view the size named in TESSARO_ANCHOR_VIEW_SIZE ("1200x800"), the program's own, so that both
// draw their first frames over the same area. MiniBrowser has no option for its size (its
// --geometry is unused) and its default view is smaller than the program's window.
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static int wanted_width;
static int wanted_height;

static void find_web_view(GtkWidget* widget, gpointer found) {
  if (*(GtkWidget**)found) return;
  if (strcmp(G_OBJECT_TYPE_NAME(widget), "WebKitWebView") == 0) {
    *(GtkWidget**)found = widget;
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), find_web_view, found);
  }
}

// Once the window's children have their sizes: the window grows or shrinks by what its web
// view lacks.
static gboolean correct_size(gpointer data) {
  GtkWindow* window = data;
  GtkWidget* view = NULL;
  find_web_view(GTK_WIDGET(window), &view);
  if (view && gtk_widget_get_realized(view)) {
    int missing_width = wanted_width - gtk_widget_get_allocated_width(view);
    int missing_height = wanted_height - gtk_widget_get_allocated_height(view);
    if (missing_width != 0 || missing_height != 0) {
      int width = 0;
      int height = 0;
      gtk_window_get_size(window, &width, &height);
      gtk_window_resize(window, width + missing_width, height + missing_height);
    }
  }
  g_object_unref(window);
  return G_SOURCE_REMOVE;
}

static gboolean on_size_allocate(GSignalInvocationHint* hint, guint count, const GValue* values, gpointer data) {
  (void)hint;
  (void)data;
  GObject* widget = count > 0 ? g_value_get_object(&values[0]) : NULL;
  if (GTK_IS_WINDOW(widget)) g_idle_add(correct_size, g_object_ref(widget));
  return TRUE;
}

G_MODULE_EXPORT void gtk_module_init(gint* argc, gchar*** argv) {
  (void)argc;
  (void)argv;
  const char* size = g_getenv("TESSARO_ANCHOR_VIEW_SIZE");
  if (!size || sscanf(size, "%dx%d", &wanted_width, &wanted_height) != 2) return;
  // The widget class must exist before its signals can be looked up; it stays for the process.
  g_type_class_ref(GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(g_signal_lookup("size-allocate", GTK_TYPE_WIDGET), 0, on_size_allocate, NULL, NULL);
}
