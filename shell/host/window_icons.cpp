/*
 * Decodes PNG images with GdkPixbuf, either to report their sizes or to make them GTK's default
 * window icons. Both public functions decode the whole set first and stop at the first bad image,
 * so a failure leaves the default icons as they were.
 */
#include "shell/host/window_icons.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace shell {
namespace {

// Drops one reference, so a Pixbuf may be made only from a pointer whose reference it takes over.
struct PixbufUnref {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufUnref>;

Result<Pixbuf> decode(std::string_view png, std::size_t index) {
  auto failed = [&](GError* error) {
    std::string reason = error ? error->message : "no image";
    if (error) g_error_free(error);
    return fail("window icon " + std::to_string(index + 1) + " does not decode: " + reason);
  };
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), &error);
  // A loader has to be closed before its last reference goes, even after a failed write. The error
  // is then already set and must not be passed again, hence the null.
  bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
  if (!written || !closed) {
    g_object_unref(loader);
    return failed(error);
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  // The loader owns the image it returns, so a reference is taken before the loader is released.
  if (pixbuf) g_object_ref(pixbuf);
  g_object_unref(loader);
  if (!pixbuf) return failed(nullptr);
  return Pixbuf(pixbuf);
}

Result<std::vector<Pixbuf>> decode_all(const std::vector<std::string_view>& pngs) {
  std::vector<Pixbuf> images;
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    auto image = decode(pngs[i], i);
    if (!image) return std::unexpected(image.error());
    images.push_back(std::move(*image));
  }
  return images;
}

}  // namespace

Result<std::vector<std::pair<int, int>>> window_icon_sizes(const std::vector<std::string_view>& pngs) {
  auto images = decode_all(pngs);
  if (!images) return std::unexpected(images.error());
  std::vector<std::pair<int, int>> sizes;
  for (const Pixbuf& image : *images)
    sizes.emplace_back(gdk_pixbuf_get_width(image.get()), gdk_pixbuf_get_height(image.get()));
  return sizes;
}

Status set_window_icons(const std::vector<std::string_view>& pngs) {
  auto images = decode_all(pngs);
  if (!images) return std::unexpected(images.error());
  GList* list = nullptr;
  for (const Pixbuf& image : *images) list = g_list_append(list, image.get());
  // GTK takes its own references to the images.
  gtk_window_set_default_icon_list(list);
  // Frees the links alone; the images go with the vector.
  g_list_free(list);
  return {};
}

}  // namespace shell
