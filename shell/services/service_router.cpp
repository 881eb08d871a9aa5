/*
 * Takes a call's key apart, finds the service by name, asks the permission table and passes the
 * call on. route() replies itself when a step refuses; after the hand-over the reply is the
 * service's job. Names stay unique because add() turns a duplicate away, so at most one service
 * matches.
 */
#include "shell/services/service_router.h"

#include "shell/core/text_cut.h"

namespace shell {

std::optional<std::pair<std::string_view, std::string_view>> split_service_key(std::string_view key) {
  constexpr std::string_view prefix = "plugin:";
  if (!key.starts_with(prefix)) return std::nullopt;
  key.remove_prefix(prefix.size());
  auto bar = key.find('|');
  // Both halves must have text. The first bar splits, so "plugin:fs|a|b" gives {"fs", "a|b"}.
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == key.size()) return std::nullopt;
  return std::pair{key.substr(0, bar), key.substr(bar + 1)};
}

Status ServiceRouter::add(std::unique_ptr<ShellService> service) {
  for (const auto& existing : services_) {
    if (existing->name() == service->name()) return fail("service registered twice: " + std::string(service->name()));
  }
  services_.push_back(std::move(service));
  return {};
}

void ServiceRouter::route(CommandRequest request) const {
  auto split = split_service_key(request.name);
  ShellService* service = nullptr;
  if (split) {
    for (const auto& candidate : services_) {
      if (candidate->name() == split->first) service = candidate.get();
    }
  }
  if (!service) {
    request.reply.send(CommandReply::error("Command " + echoed(request.name) + " not found"));
    return;
  }
  auto grant = permissions_.lookup(request.window, request.name);
  if (!grant) {
    request.reply.send(CommandReply::error(echoed(request.name) + " not allowed in window " + request.window));
    return;
  }
  // A copy, because the views in split point into request.name and the request is moved away next.
  std::string command(split->second);
  service->call(command, std::move(request), *grant);
}

}  // namespace shell
