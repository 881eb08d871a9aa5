#include "shell/services/fs_service.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/core/base64.h"
#include "shell/core/text_cut.h"
#include "shell/core/utf8.h"
#include "shell/os/canonical_path.h"

namespace shell {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view without_byte_order_mark(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

// A path as the file operations take it: the admitting scope's root, the canonical path, and
// the text the page sent, for messages.
struct ScopedPath {
  std::string root;
  std::string path;
  std::string sent;
};

// The arguments record of one call, read key by key with errors that name the key.
class Args {
 public:
  Args(std::string_view command, const Json& record) : command_(command), record_(record) {}

  Result<std::string> text(const char* key) const {
    auto value = find(key, true);
    if (!value) return std::unexpected(value.error());
    if (!(*value)->is_string()) return invalid(key, expected("a string", **value));
    return (*value)->get<std::string>();
  }

  /// An optional flag: absent and null both mean false.
  Result<bool> flag(const char* key) const {
    auto value = find(key, false);
    if (!value) return std::unexpected(value.error());
    if (*value == nullptr || (*value)->is_null()) return false;
    if (!(*value)->is_boolean()) return invalid(key, expected("a boolean", **value));
    return (*value)->get<bool>();
  }

  /// An optional count: absent and null both mean `otherwise`.
  Result<std::uint64_t> count(const char* key, std::uint64_t otherwise) const {
    auto value = find(key, false);
    if (!value) return std::unexpected(value.error());
    if (*value == nullptr || (*value)->is_null()) return otherwise;
    return whole_number(key, **value);
  }

  Result<std::uint64_t> resource_id(const char* key) const {
    auto value = find(key, true);
    if (!value) return std::unexpected(value.error());
    return whole_number(key, **value);
  }

  /// An optional list of texts: absent and null both mean none.
  Result<std::optional<std::vector<std::string>>> texts(const char* key) const {
    auto value = find(key, false);
    if (!value) return std::unexpected(value.error());
    if (*value == nullptr || (*value)->is_null()) return std::nullopt;
    if (!(*value)->is_array()) return invalid(key, expected("an array of strings", **value));
    std::vector<std::string> list;
    for (const Json& item : **value) {
      if (!item.is_string()) return invalid(key, expected("an array of strings", item));
      list.push_back(item.get<std::string>());
    }
    return list;
  }

  /// The canonical form of the path argument `key` and the root of the scope that admits it.
  Result<ScopedPath> path(const char* key, FinalComponent mode, const ScopeCheck& admits) const {
    auto sent = text(key);
    if (!sent) return std::unexpected(sent.error());
    return scoped(std::move(*sent), mode, admits);
  }

  /// The same for a path sent as text.
  static Result<ScopedPath> scoped(std::string sent, FinalComponent mode, const ScopeCheck& admits) {
    auto canonical = canonicalize(sent, mode);
    if (!canonical) {
      Error error = canonical.error();
      if (error.os_errno == 0) error.message += ": " + echoed(sent);
      return std::unexpected(std::move(error));
    }
    auto root = admits.root_of(*canonical);
    if (!root) return fail("forbidden path: " + echoed(sent));
    return ScopedPath{std::move(*root), std::move(*canonical), std::move(sent)};
  }

  /// The same for a path the command removes or renames: a scope's root or a folder that holds
  /// one is refused, so that no single call can take away the home folder or a notes folder.
  Result<ScopedPath> movable_path(const char* key, const ScopeCheck& admits) const {
    auto scoped = path(key, FinalComponent::Keep, admits);
    if (!scoped) return scoped;
    if (admits.is_protected(scoped->path)) {
      return fail("forbidden path: " + echoed(scoped->sent) + " (a folder the program was given, or one holding it)");
    }
    return scoped;
  }

 private:
  Result<std::uint64_t> whole_number(const char* key, const Json& number) const {
    if (number.is_number_unsigned()) return number.get<std::uint64_t>();
    if (number.is_number_integer() && number.get<std::int64_t>() >= 0) {
      return static_cast<std::uint64_t>(number.get<std::int64_t>());
    }
    return invalid(key, expected("a non-negative whole number", number));
  }

  // The value of `key`; null when it is absent and not required.
  Result<const Json*> find(const char* key, bool required) const {
    if (!record_.is_object() && !record_.is_null()) {
      return invalid(key, std::string("the arguments are ") + record_.type_name() + ", not an object");
    }
    if (record_.is_object()) {
      auto it = record_.find(key);
      if (it != record_.end()) return &*it;
    }
    if (required) return invalid(key, "missing");
    return nullptr;
  }

  static std::string expected(const char* what, const Json& found) {
    return std::string("expected ") + what + ", found " + found.type_name();
  }

  std::unexpected<Error> invalid(const char* key, const std::string& reason) const {
    return fail("invalid argument \"" + std::string(key) + "\" for " + std::string(command_) + ": " + reason);
  }

  std::string_view command_;
  const Json& record_;
};

Result<Json> listing(const ScopedPath& path, fs_ops::DirWindow window) {
  auto entries = fs_ops::read_dir(path.root, path.path, window);
  if (!entries) return std::unexpected(entries.error());
  Json list = Json::array();
  for (const fs_ops::DirEntry& entry : *entries) {
    // JSON text must be UTF-8; a name in another encoding comes out with U+FFFD in it.
    list.push_back({{"name", decode_utf8_lossy(entry.name)},
                    {"isDirectory", entry.is_directory},
                    {"isFile", entry.is_file},
                    {"isSymlink", entry.is_symlink}});
  }
  return list;
}

Json stat_json(const fs_ops::EntryStat& info) {
  auto milliseconds = [](const std::optional<std::int64_t>& value) { return value ? Json(*value) : Json(nullptr); };
  return Json{{"isFile", info.is_file},
              {"isDirectory", info.is_directory},
              {"isSymlink", info.is_symlink},
              {"size", info.size},
              {"mtime", milliseconds(info.mtime_ms)},
              {"birthtime", milliseconds(info.birthtime_ms)},
              {"dev", info.dev},
              {"ino", info.ino},
              {"mode", info.mode},
              {"readonly", info.readonly}};
}

// A listing whose entries carry what lstat gives of each, and the facts of the folder read.
Result<Json> stat_listing(const ScopedPath& path) {
  auto listing = fs_ops::read_dir_with_stats(path.root, path.path);
  if (!listing) return std::unexpected(listing.error());
  Json entries = Json::array();
  for (const fs_ops::StatEntry& entry : listing->entries) {
    Json item = stat_json(entry.stat);
    item["name"] = decode_utf8_lossy(entry.name);
    entries.push_back(std::move(item));
  }
  return Json{{"entries", std::move(entries)}, {"folder", stat_json(listing->folder)}};
}

Result<Json> read_dir(const Args& args, const ScopeCheck& admits) {
  // "details" asks for every entry's lstat facts and the folder's own, for whole folders only.
  auto details = args.flag("details");
  if (!details) return std::unexpected(details.error());
  // "offset" and "limit" ask for one part of a long listing; without them it comes whole.
  auto offset = args.count("offset", 0);
  if (!offset) return std::unexpected(offset.error());
  auto limit = args.count("limit", SIZE_MAX);
  if (!limit) return std::unexpected(limit.error());
  const fs_ops::DirWindow window{static_cast<std::size_t>(*offset), static_cast<std::size_t>(*limit)};
  // "paths" lists several folders in one call, the same part of each: one answer per folder,
  // {"entries": [...]} or {"error": text}, so that one folder that fails leaves the others.
  auto paths = args.texts("paths");
  if (!paths) return std::unexpected(paths.error());
  if (*details && (*offset != 0 || *limit != SIZE_MAX)) {
    return fail("invalid argument \"details\" for read_dir: a detailed listing comes whole, without offset or limit");
  }
  if (*paths) {
    Json answers = Json::array();
    for (std::string& sent : **paths) {
      auto path = Args::scoped(std::move(sent), FinalComponent::Follow, admits);
      if (!path) {
        answers.push_back(Json{{"error", path.error().describe()}});
      } else if (*details) {
        auto list = stat_listing(*path);
        answers.push_back(list ? std::move(*list) : Json{{"error", list.error().describe()}});
      } else {
        auto list = listing(*path, window);
        answers.push_back(list ? Json{{"entries", std::move(*list)}} : Json{{"error", list.error().describe()}});
      }
    }
    return answers;
  }
  auto path = args.path("path", FinalComponent::Follow, admits);
  if (!path) return std::unexpected(path.error());
  if (*details) return stat_listing(*path);
  return listing(*path, window);
}

Result<Json> read_text_file(const Args& args, const ScopeCheck& admits) {
  auto path = args.path("path", FinalComponent::Follow, admits);
  if (!path) return std::unexpected(path.error());
  auto bytes = fs_ops::read_bytes(path->root, path->path);
  if (!bytes) return std::unexpected(bytes.error());
  // A note is almost always well-formed already: its bytes are then the text, taken as they
  // are rather than copied again character by character.
  std::string text = std::move(*bytes);
  if (std::string_view(text).starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  if (!is_valid_utf8(text)) text = decode_utf8_lossy(text);
  return text;
}

Result<Json> read_file(const Args& args, const ScopeCheck& admits) {
  auto path = args.path("path", FinalComponent::Follow, admits);
  if (!path) return std::unexpected(path.error());
  auto bytes = fs_ops::read_bytes(path->root, path->path);
  if (!bytes) return std::unexpected(bytes.error());
  return encode_base64(*bytes);
}

Result<Json> write(const Args& args, const ScopeCheck& admits, bool base64) {
  auto path = args.path("path", FinalComponent::Follow, admits);
  if (!path) return std::unexpected(path.error());
  auto data = args.text("data");
  if (!data) return std::unexpected(data.error());
  auto create_new = args.flag("createNew");
  if (!create_new) return std::unexpected(create_new.error());
  std::string bytes;
  if (base64) {
    auto decoded = decode_base64(*data);
    if (!decoded) return fail("invalid argument \"data\" for write_file: not standard base64");
    bytes = std::move(*decoded);
  } else {
    bytes = std::move(*data);  // a JSON text is UTF-8 already
  }
  auto written = fs_ops::write_bytes(path->root, path->path, bytes, fs_ops::WriteMode{.create_new = *create_new});
  if (!written) return std::unexpected(written.error());
  return nullptr;
}

Result<Json> write_text_file(const Args& args, const ScopeCheck& admits) { return write(args, admits, false); }

Result<Json> write_file(const Args& args, const ScopeCheck& admits) { return write(args, admits, true); }

Result<Json> mkdir(const Args& args, const ScopeCheck& admits) {
  auto recursive = args.flag("recursive");
  if (!recursive) return std::unexpected(recursive.error());
  auto path = args.path("path", FinalComponent::Follow, admits);
  if (!path) return std::unexpected(path.error());
  auto made = fs_ops::make_dir(path->root, path->path, *recursive);
  if (!made) return std::unexpected(made.error());
  return nullptr;
}

Result<Json> remove(const Args& args, const ScopeCheck& admits) {
  auto recursive = args.flag("recursive");
  if (!recursive) return std::unexpected(recursive.error());
  auto path = args.movable_path("path", admits);
  if (!path) return std::unexpected(path.error());
  auto removed = fs_ops::remove(path->root, path->path, *recursive);
  if (!removed) return std::unexpected(removed.error());
  return nullptr;
}

Result<Json> rename(const Args& args, const ScopeCheck& admits) {
  auto from = args.movable_path("oldPath", admits);
  if (!from) return std::unexpected(from.error());
  auto to = args.path("newPath", FinalComponent::Keep, admits);
  if (!to) return std::unexpected(to.error());
  auto moved = fs_ops::rename_no_replace(from->root, from->path, to->root, to->path);
  if (!moved) return std::unexpected(moved.error());
  return nullptr;
}

Result<Json> exists(const Args& args, const ScopeCheck& admits) {
  auto path = args.path("path", FinalComponent::Keep, admits);
  if (!path) return std::unexpected(path.error());
  auto found = fs_ops::exists(path->root, path->path);
  if (!found) return std::unexpected(found.error());
  return *found;
}

Result<Json> lstat(const Args& args, const ScopeCheck& admits) {
  auto path = args.path("path", FinalComponent::Keep, admits);
  if (!path) return std::unexpected(path.error());
  auto info = fs_ops::lstat(path->root, path->path);
  if (!info) return std::unexpected(info.error());
  return stat_json(*info);
}

using Command = Result<Json> (*)(const Args&, const ScopeCheck&);

constexpr std::array<std::pair<std::string_view, Command>, 10> kCommands{{
    {"read_dir", read_dir},
    {"read_text_file", read_text_file},
    {"read_file", read_file},
    {"write_text_file", write_text_file},
    {"write_file", write_file},
    {"mkdir", mkdir},
    {"remove", remove},
    {"rename", rename},
    {"exists", exists},
    {"lstat", lstat},
}};

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const Utf8Step step = utf8_step(bytes.substr(i));
    // A broken sequence is replaced as a whole up to the byte that broke it; that byte then
    // starts afresh.
    if (step.valid) text.append(bytes.substr(i, step.length));
    else text += kReplacementCharacter;
    i += step.length;
  }
  return text;
}

Result<Json> FsService::call(std::string_view command, const Json& args, const ScopeCheck& admits) {
  if (command == "read_text_file_lines") return open_lines(args, admits);
  if (command == "read_text_file_lines_next") return next_line(args);
  for (const auto& [name, run] : kCommands) {
    if (name == command) return run(Args(command, args), admits);
  }
  return fail("unknown file command: " + std::string(command));
}

bool FsService::close_resource(std::uint64_t rid) {
  std::lock_guard lock(mutex_);
  return readers_.erase(rid) > 0;
}

Result<Json> FsService::open_lines(const Json& args, const ScopeCheck& admits) {
  auto path = Args("read_text_file_lines", args).path("path", FinalComponent::Follow, admits);
  if (!path) return std::unexpected(path.error());
  auto reader = fs_ops::LineReader::open(path->root, path->path);
  if (!reader) return std::unexpected(reader.error());
  std::lock_guard lock(mutex_);
  std::uint64_t rid = next_rid_++;
  readers_.emplace(rid, OpenLines{std::move(*reader)});
  return rid;
}

Result<Json> FsService::next_line(const Json& args) {
  auto rid = Args("read_text_file_lines_next", args).resource_id("rid");
  if (!rid) return std::unexpected(rid.error());
  // One lock for lookup and read: two calls on one reader must not interleave.
  std::lock_guard lock(mutex_);
  auto it = readers_.find(*rid);
  if (it == readers_.end()) return fail("unknown resource id: " + std::to_string(*rid));
  auto line = it->second.reader->next();
  if (!line || !*line) {
    readers_.erase(it);  // the end, or a failure after which the reader is of no use
    if (!line) return std::unexpected(line.error());
    return Json{{"line", nullptr}};
  }
  std::string_view bytes = **line;
  if (it->second.at_start) bytes = without_byte_order_mark(bytes);
  it->second.at_start = false;
  return Json{{"line", decode_utf8_lossy(bytes)}};
}

}  // namespace shell
