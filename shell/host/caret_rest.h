// The caret's rest, as GTK gives its own text fields: the caret blinks while the user works with
// the program and stops, shown, once no key, button or touch was pressed for the desktop's
// gtk-cursor-blink-timeout (10 s unless the desktop says otherwise). The web engine blinks a
// caret on a timer of the web process, and every blink wakes its rendering and the program's
// display-refresh thread, some hundred times a second between them, for as long as a field has
// the focus, without ever stopping.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace shell {

/// When the caret rests: a pure clock over the times of input, so the rule is tested without a
/// display. Not thread-safe; the host uses it on the main thread only.
class CaretRestClock {
 public:
  using Clock = std::chrono::steady_clock;

  /// `timeout`: how long the caret blinks after the last input.
  explicit CaretRestClock(std::chrono::milliseconds timeout) : timeout_(timeout) {}

  /// A key, button or focus at `now`. Answers true when the caret was resting: its blinking is
  /// to start again, and a timer is to be set for `timeout` from now.
  bool input(Clock::time_point now);
  /// The timer set by `input` or by an earlier `due` ran out at `now`: answers how much longer
  /// to wait (input came meanwhile), or nothing when the caret rests from now on.
  std::optional<std::chrono::milliseconds> due(Clock::time_point now);
  bool resting() const { return resting_; }
  std::chrono::milliseconds timeout() const { return timeout_; }

 private:
  std::chrono::milliseconds timeout_;
  Clock::time_point last_input_{};
  // Blinking until a first timer runs out, as a field that has just got the focus blinks.
  bool resting_ = false;
};

/// The caret of the program's web views: blinks as the desktop asks and rests as described
/// above, by changing this process's GTK settings, which the web engine follows. Watches every
/// key, button and touch press and every focus change of the process. Make one on the main thread once
/// GTK is initialised, and keep it until the windows are gone.
///
/// A caret stops where its blink is: shown or hidden. `may_rest` answers whether it may rest
/// now (the host says no while a window of GTK's own, such as a dialog with a field, is shown,
/// as those fields follow the same settings); `rested` is called once it rests, so that a page
/// shows the caret of a field that stopped hidden.
class CaretRest {
 public:
  CaretRest(std::function<bool()> may_rest, std::function<void()> rested);
  ~CaretRest();
  CaretRest(const CaretRest&) = delete;
  CaretRest& operator=(const CaretRest&) = delete;
  CaretRest(CaretRest&&) = delete;
  CaretRest& operator=(CaretRest&&) = delete;

 private:
  void on_input();
  void arm(std::chrono::milliseconds delay);
  void set_blink_time(int milliseconds);

  std::function<bool()> may_rest_;
  std::function<void()> rested_;
  void* settings_ = nullptr;  // GtkSettings*
  int blink_time_ = 1200;     // the desktop's, in milliseconds for a whole cycle
  std::optional<CaretRestClock> clock_;
  unsigned timer_ = 0;
  struct Hook {
    unsigned signal;
    unsigned long id;
  };
  Hook hooks_[4]{};
};

}  // namespace shell
