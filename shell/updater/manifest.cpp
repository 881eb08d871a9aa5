/*
 * Turns the manifest's text into a ReleaseManifest for one platform. The strict JSON parse comes
 * first, then the top-level members, then the entry under "platforms", and the first problem found
 * ends the work with its error. A value is moved into the result only after its check has passed.
 * The url and signature are checked here only for being non-empty texts; judging their content is
 * left to the caller.
 */
#include "shell/updater/manifest.h"

#include "shell/core/strict_json.h"

namespace shell::updater {
namespace {

// A member that must be a text when present.
Result<std::optional<std::string>> optional_text(const Json& object, std::string_view key) {
  auto it = object.find(key);
  // A null counts as absent, so "notes": null and no "notes" at all give the same empty optional.
  // An empty text is kept as a text.
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return fail("the update manifest's \"" + std::string(key) + "\" is not a text");
  return std::optional<std::string>(it->get<std::string>());
}

Result<std::string> required_text(const Json& object, std::string_view key, std::string_view where) {
  auto it = object.find(key);
  // is_string has to be asked before get_ref, which may only be used on a value that really holds
  // a string.
  if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
    return fail("the update manifest's " + std::string(where) + " needs a text \"" + std::string(key) + "\"");
  }
  return it->get<std::string>();
}

}  // namespace

Result<ReleaseManifest> parse_manifest(std::string_view text, std::string_view platform) {
  auto document = parse_strict_json(text, "the update manifest");
  if (!document) return std::unexpected(document.error());
  if (!document->is_object()) return fail("the update manifest is not a JSON object");

  ReleaseManifest manifest;
  auto version = required_text(*document, "version", "top level");
  if (!version) return std::unexpected(version.error());
  auto semver = parse_semver(*version);
  // The semver error starts with the quoted version, so the whole reads: the update manifest's
  // version "1.6" is not a semantic version.
  if (!semver) return fail("the update manifest's version " + semver.error().message);
  // The text is kept beside the parsed form because SemVer drops the build part: "1.6.17+linux"
  // survives only here.
  manifest.version = std::move(*version);
  manifest.semver = std::move(*semver);

  auto notes = optional_text(*document, "notes");
  if (!notes) return std::unexpected(notes.error());
  auto pub_date = optional_text(*document, "pub_date");
  if (!pub_date) return std::unexpected(pub_date.error());
  manifest.notes = std::move(*notes);
  manifest.pub_date = std::move(*pub_date);

  auto platforms = document->find("platforms");
  if (platforms == document->end() || !platforms->is_object()) {
    return fail("the update manifest has no \"platforms\" object");
  }
  auto entry = platforms->find(platform);
  if (entry == platforms->end()) return fail("the update manifest has no entry for " + std::string(platform));
  if (!entry->is_object()) {
    return fail("the update manifest's entry for " + std::string(platform) + " is not an object");
  }
  std::string where = "entry for " + std::string(platform);
  auto url = required_text(*entry, "url", where);
  if (!url) return std::unexpected(url.error());
  auto signature = required_text(*entry, "signature", where);
  if (!signature) return std::unexpected(signature.error());
  manifest.url = std::move(*url);
  manifest.signature = std::move(*signature);
  return manifest;
}

}  // namespace shell::updater
