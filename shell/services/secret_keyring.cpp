/*
 * Stores secrets through libsecret, each as an item found by the schema's name and a single "key"
 * attribute. Opening checks that a service and a default collection exist and gives null
 * otherwise, so the caller can choose another store. Calls are synchronous and block their thread
 * until the service answers.
 */
#include "shell/services/secret_keyring.h"

#include <libsecret/secret.h>

namespace shell {
namespace {

// Frees the GError on every way out of a function. `error` starts null, as GLib requires of the
// location it is passed.
struct ErrorOwner {
  GError* error = nullptr;
  ~ErrorOwner() {
    if (error) g_error_free(error);
  }
  std::string text(std::string_view what) const {
    return std::string(what) + ": " + (error && error->message ? error->message : "the Secret Service failed");
  }
};

template <class T>
struct GObjectUnref {
  void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

// Passwords from libsecret need their own release function, which also wipes the memory.
struct PasswordFree {
  void operator()(gchar* password) const { secret_password_free(password); }
};

class SecretKeyring final : public SecretStore {
 public:
  SecretKeyring(std::string schema_name, GObjectPtr<SecretService> service)
      : schema_name_(std::move(schema_name)), service_(std::move(service)) {
    // The schema points into schema_name_, so that string must not change or move while the store
    // lives.
    schema_.name = schema_name_.c_str();
    schema_.flags = SECRET_SCHEMA_NONE;
    schema_.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    // The null name ends the attribute list.
    schema_.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
  }

  Result<std::optional<std::string>> get(std::string_view key) override {
    std::string name(key);
    ErrorOwner failure;
    std::unique_ptr<gchar, PasswordFree> value(
        secret_password_lookup_sync(&schema_, nullptr, &failure.error, "key", name.c_str(), nullptr));
    // Checked before the value, since null comes back both for a failure and for a key that isn't
    // stored.
    if (failure.error) return fail(failure.text("reading from the Secret Service"));
    if (!value) return std::optional<std::string>();
    return std::optional<std::string>(value.get());
  }

  Status set(std::string_view key, std::string_view value) override {
    // The label is what keyring managers show: schema "app" and key "token" give "app token".
    // Lookups don't use it.
    std::string name(key), text(value), label = schema_name_ + " " + name;
    ErrorOwner failure;
    gboolean stored = secret_password_store_sync(&schema_, SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(),
                                                 nullptr, &failure.error, "key", name.c_str(), nullptr);
    if (!stored) return fail(failure.text("writing to the Secret Service"));
    return {};
  }

  Status remove(std::string_view key) override {
    std::string name(key);
    ErrorOwner failure;
    // False without an error means there was nothing to remove.
    secret_password_clear_sync(&schema_, nullptr, &failure.error, "key", name.c_str(), nullptr);
    if (failure.error) return fail(failure.text("removing from the Secret Service"));
    return {};
  }

  std::string describe() const override { return "the desktop's Secret Service"; }

 private:
  std::string schema_name_;
  GObjectPtr<SecretService> service_;  // keeps the connection open while the store lives
  SecretSchema schema_{};
};

}  // namespace

// Null covers both a service that can't be reached and a missing default collection; the error
// text is dropped.
std::unique_ptr<SecretStore> open_secret_keyring(std::string schema_name) {
  ErrorOwner failure;
  GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &failure.error));
  if (!service) return nullptr;
  // Storing into a missing default collection would make the service prompt for a new
  // keyring's password; a desktop with a keyring in use has one.
  GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
      service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &failure.error));
  if (!collection) return nullptr;
  // The collection was needed only to show that it exists and is released here, while the service
  // moves into the store.
  return std::make_unique<SecretKeyring>(std::move(schema_name), std::move(service));
}

}  // namespace shell
