#include "shell/host/caret_rest.h"

#include <gtk/gtk.h>

#include <utility>

namespace shell {
namespace {

// The engine blinks its caret every half of GTK's blink time; at this, the longest GTK accepts,
// the next blink is weeks away, so the caret stays as it is. Turning gtk-cursor-blink off is no
// way to rest it: WebKitGTK 2.50 then re-arms its blink timer at 0 ms for as long as the field
// has the focus, and draws at the display's rate.
constexpr int kRestingBlinkTime = G_MAXINT;

}  // namespace

bool CaretRestClock::input(Clock::time_point now) {
  last_input_ = now;
  const bool was_resting = resting_;
  resting_ = false;
  return was_resting;
}

std::optional<std::chrono::milliseconds> CaretRestClock::due(Clock::time_point now) {
  const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_input_);
  if (quiet < timeout_) return timeout_ - quiet;
  resting_ = true;
  return std::nullopt;
}

CaretRest::CaretRest(std::function<bool()> may_rest, std::function<void()> rested)
    : may_rest_(std::move(may_rest)), rested_(std::move(rested)) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  settings_ = settings;
  gboolean blink = TRUE;
  int timeout_seconds = 10;
  g_object_get(settings, "gtk-cursor-blink", &blink, "gtk-cursor-blink-time", &blink_time_, "gtk-cursor-blink-timeout",
               &timeout_seconds, nullptr);
  if (!blink) {
    // A desktop that asks for a caret that never blinks gets one that is always shown.
    g_object_set(settings, "gtk-cursor-blink", TRUE, "gtk-cursor-blink-time", kRestingBlinkTime, nullptr);
    return;
  }
  // GTK's own fields never stop blinking with the longest timeout; neither does the page's.
  if (timeout_seconds == G_MAXINT || timeout_seconds <= 0) return;
  clock_.emplace(std::chrono::seconds(timeout_seconds));

  const char* inputs[] = {"key-press-event", "button-press-event", "touch-event", "focus-in-event"};
  for (std::size_t i = 0; i < std::size(inputs); ++i) {
    const unsigned signal = g_signal_lookup(inputs[i], GTK_TYPE_WIDGET);
    // An emission hook runs before any handler, so the engine follows the new setting already
    // for the key or the click that woke the caret.
    const unsigned long id = g_signal_add_emission_hook(
        signal, 0,
        [](GSignalInvocationHint*, guint, const GValue*, gpointer self) -> gboolean {
          static_cast<CaretRest*>(self)->on_input();
          return TRUE;
        },
        this, nullptr);
    hooks_[i] = {signal, id};
  }
  clock_->input(CaretRestClock::Clock::now());
  arm(clock_->timeout());
}

CaretRest::~CaretRest() {
  for (const auto& hook : hooks_) {
    if (hook.id != 0) g_signal_remove_emission_hook(hook.signal, hook.id);
  }
  if (timer_ != 0) g_source_remove(timer_);
  if (clock_ && clock_->resting()) set_blink_time(blink_time_);
}

void CaretRest::on_input() {
  if (!clock_->input(CaretRestClock::Clock::now())) return;
  set_blink_time(blink_time_);
  arm(clock_->timeout());
}

void CaretRest::arm(std::chrono::milliseconds delay) {
  timer_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
      [](gpointer data) -> gboolean {
        auto* self = static_cast<CaretRest*>(data);
        self->timer_ = 0;
        if (auto wait = self->clock_->due(CaretRestClock::Clock::now())) {
          self->arm(*wait);
        } else if (!self->may_rest_()) {
          self->clock_->input(CaretRestClock::Clock::now());
          self->arm(self->clock_->timeout());
        } else {
          self->set_blink_time(kRestingBlinkTime);
          self->rested_();
        }
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void CaretRest::set_blink_time(int milliseconds) {
  g_object_set(settings_, "gtk-cursor-blink-time", milliseconds, nullptr);
}

}  // namespace shell
