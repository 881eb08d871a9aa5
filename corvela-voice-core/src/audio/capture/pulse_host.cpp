/*
 * Records from a PulseAudio server by making its asynchronous API look synchronous. A
 * PulseConnection owns the threaded mainloop and the context; a request is sent with the loop
 * locked, and the caller then sleeps until a callback on the loop's thread signals it. PulseHost
 * uses this to look up sources and build streams. Each PulseInputStream shares the connection, so
 * it can outlive its host, and the last holder to let go ends the loop.
 */
#include "audio/capture/pulse_host.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace corvela_voice_core {

// Obtained through open() and held by shared_ptr. Both pointers start as null so that the
// destructor can also clean up after an open() that stopped halfway.
class PulseConnection {
 public:
  static std::expected<std::shared_ptr<PulseConnection>, std::string> open();
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  pa_threaded_mainloop* loop() const { return loop_; }
  pa_context* context() const { return context_; }
  std::string error_text() const { return pa_strerror(pa_context_errno(context_)); }

  /// Waits, with the loop locked, until the operation is no longer running.
  void wait(pa_operation* operation) const {
    // A null operation means the request could not be issued; the caller then finds its query
    // still empty.
    if (!operation) return;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop_);
    pa_operation_unref(operation);
  }

 private:
  PulseConnection() = default;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

namespace {

// Holds the loop's lock for a scope. pa_threaded_mainloop_wait releases it while sleeping, which
// lets callbacks run. The callbacks do not take it themselves, since the loop's thread already
// holds it when it calls them.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

// The 0 means the callback does not block until the woken thread has acknowledged the signal.
void signal_loop(pa_threaded_mainloop* loop) { pa_threaded_mainloop_signal(loop, 0); }

std::optional<std::string> text_or_none(const char* text) {
  if (!text) return std::nullopt;
  return std::string(text);
}

// Filled by on_source_info, one entry in both vectors per source. It lives on the requester's
// stack, which works because wait() returns only once the operation has stopped running.
struct SourceQuery {
  pa_threaded_mainloop* loop;
  std::vector<InputDevice> devices;
  std::vector<pa_sample_spec> specs;
  bool failed = false;
};

// Called once per source with eol 0, then a last time with eol positive at the end of the list or
// negative on error. Two sources thus make three calls, and just the last one wakes the waiter.
void on_source_info(pa_context*, const pa_source_info* info, int eol, void* data) {
  auto* query = static_cast<SourceQuery*>(data);
  if (eol < 0) query->failed = true;
  if (eol != 0 || !info) return signal_loop(query->loop);
  query->devices.push_back({info->name, text_or_none(info->description)});
  query->specs.push_back(info->sample_spec);
}

struct ServerQuery {
  pa_threaded_mainloop* loop;
  std::optional<std::string> default_source;
};

void on_server_info(pa_context*, const pa_server_info* info, void* data) {
  auto* query = static_cast<ServerQuery*>(data);
  // A missing or empty name leaves default_source unset, which default_input_device reports as no
  // device.
  if (info && info->default_source_name && info->default_source_name[0] != '\0')
    query->default_source = info->default_source_name;
  signal_loop(query->loop);
}

class PulseInputStream : public InputStream {
 public:
  PulseInputStream(std::shared_ptr<PulseConnection> connection, pa_stream* stream, std::string source,
                   StreamConfig config, BlockCallback on_block, StreamErrorCallback on_error)
      : connection_(std::move(connection)),
        stream_(stream),
        source_(std::move(source)),
        config_(config),
        on_block_(std::move(on_block)),
        on_error_(std::move(on_error)) {
    // The callbacks keep a raw pointer to this object, so its address must not change; with
    // copying deleted it cannot be moved either.
    pa_stream_set_read_callback(stream_, &PulseInputStream::on_read, this);
    pa_stream_set_state_callback(stream_, &PulseInputStream::on_state, this);
  }

  ~PulseInputStream() override {
    {
      // This scope must close before connection_ is released: stopping the loop joins its thread,
      // which would deadlock if the lock were still held here.
      LoopLock lock(connection_->loop());
      // Callbacks run on the loop's thread with the loop locked: once they are cleared here,
      // none can follow.
      pa_stream_set_read_callback(stream_, nullptr, nullptr);
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      if (connected_) pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    connection_.reset();  // the last holder stops the loop and joins its thread
  }

  PulseInputStream(const PulseInputStream&) = delete;
  PulseInputStream& operator=(const PulseInputStream&) = delete;

  // Connects the stream and blocks until the server has it ready or refuses it; on_state wakes the
  // wait at each state change.
  std::expected<void, std::string> play() override {
    LoopLock lock(connection_->loop());
    // For 48,000 Hz stereo a frame is 8 bytes and a fragment 960 frames, so 7,680 bytes or 20 ms.
    // The floor of 1 below keeps rates under 50 Hz from asking for an empty fragment.
    const auto frame_bytes = static_cast<std::uint32_t>(sizeof(float) * config_.channels);
    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    // The server's own default for a record stream is a fragment of seconds; a live level
    // needs blocks of a few tens of milliseconds, like other audio layers deliver.
    attributes.fragsize = frame_bytes * std::max<std::uint32_t>(1, config_.sample_rate / 50);
    if (pa_stream_connect_record(stream_, source_.c_str(), &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
      return std::unexpected(connection_->error_text());
    // Set before the stream is ready, so the destructor also disconnects one that fails while
    // connecting.
    connected_ = true;
    while (true) {
      const pa_stream_state_t state = pa_stream_get_state(stream_);
      if (state == PA_STREAM_READY) break;
      // A failed or terminated stream will not become ready, so waiting on would hang.
      if (!PA_STREAM_IS_GOOD(state)) return std::unexpected(connection_->error_text());
      pa_threaded_mainloop_wait(connection_->loop());
    }
    // Until this is set, a failure is reported by play()'s return value alone; afterwards on_state
    // passes it to on_error_.
    playing_ = true;
    return {};
  }

 private:
  static void on_read(pa_stream* stream, std::size_t, void* data) {
    auto* self = static_cast<PulseInputStream*>(data);
    const void* bytes = nullptr;
    std::size_t length = 0;
    // On error the readable size is the largest size_t, which enters the loop; the peek then fails
    // and returns.
    while (pa_stream_readable_size(stream) > 0) {
      if (pa_stream_peek(stream, &bytes, &length) < 0) return;
      // A zero length means the buffer is empty, and there is no fragment to drop.
      if (length == 0) return;
      // A hole (no data for a stretch) carries no samples; copying keeps the floats aligned.
      if (bytes) {
        self->scratch_.resize(length / sizeof(float));
        std::memcpy(self->scratch_.data(), bytes, self->scratch_.size() * sizeof(float));
        self->on_block_(self->scratch_);
      }
      // Holes must be dropped too, or the next peek would return the same fragment again.
      pa_stream_drop(stream);
    }
  }

  static void on_state(pa_stream* stream, void* data) {
    auto* self = static_cast<PulseInputStream*>(data);
    if (self->playing_ && pa_stream_get_state(stream) == PA_STREAM_FAILED)
      self->on_error_(self->connection_->error_text());
    signal_loop(self->connection_->loop());
  }

  std::shared_ptr<PulseConnection> connection_;
  pa_stream* stream_;
  std::string source_;
  StreamConfig config_;
  BlockCallback on_block_;
  StreamErrorCallback on_error_;
  std::vector<float> scratch_;  // touched only on the loop's thread
  bool connected_ = false;
  bool playing_ = false;
};

}  // namespace

std::expected<std::shared_ptr<PulseConnection>, std::string> PulseConnection::open() {
  std::shared_ptr<PulseConnection> connection(new PulseConnection);
  connection->loop_ = pa_threaded_mainloop_new();
  if (!connection->loop_) return std::unexpected("no se pudo crear el ciclo de audio");
  pa_threaded_mainloop_set_name(connection->loop_, "voice-capture");
  connection->context_ = pa_context_new(pa_threaded_mainloop_get_api(connection->loop_), "Corvela Tessaro");
  if (!connection->context_) return std::unexpected("no se pudo crear el contexto de audio");
  pa_context_set_state_callback(
      connection->context_, [](pa_context*, void* loop) { signal_loop(static_cast<pa_threaded_mainloop*>(loop)); },
      connection->loop_);
  // With PA_CONTEXT_NOAUTOSPAWN a missing server is an error instead of being started. No lock is
  // needed yet, as the loop's thread does not run.
  if (pa_context_connect(connection->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return std::unexpected(connection->error_text());
  if (pa_threaded_mainloop_start(connection->loop_) < 0) return std::unexpected("no se pudo iniciar el ciclo de audio");
  // From here the loop's thread uses the context as well. Being declared after `connection`, the
  // lock is released first on an early return, before the destructor stops the loop.
  LoopLock lock(connection->loop_);
  while (true) {
    const pa_context_state_t state = pa_context_get_state(connection->context_);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) return std::unexpected(connection->error_text());
    pa_threaded_mainloop_wait(connection->loop_);
  }
  return connection;
}

PulseConnection::~PulseConnection() {
  if (context_) {
    {
      // The context goes first because it works through the loop's API, and the lock is released
      // before the stop below joins the thread.
      LoopLock lock(loop_);
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
  }
  if (loop_) {
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }
}

// A failed connection does not throw: its text is kept, and the methods that can report an error
// return it on each call.
PulseHost::PulseHost() {
  auto connection = PulseConnection::open();
  if (connection) connection_ = std::move(*connection);
  else connection_error_ = std::move(connection.error());
}

PulseHost::~PulseHost() = default;

std::expected<std::vector<InputDevice>, std::string> PulseHost::input_devices() {
  if (!connection_) return std::unexpected(connection_error_);
  SourceQuery query{connection_->loop(), {}, {}};
  LoopLock lock(connection_->loop());
  connection_->wait(pa_context_get_source_info_list(connection_->context(), &on_source_info, &query));
  // Without this check a failed listing would pass for a complete one.
  if (query.failed) return std::unexpected(connection_->error_text());
  return std::move(query.devices);
}

std::optional<InputDevice> PulseHost::default_input_device() {
  if (!connection_) return std::nullopt;
  LoopLock lock(connection_->loop());
  ServerQuery server{connection_->loop(), std::nullopt};
  connection_->wait(pa_context_get_server_info(connection_->context(), &on_server_info, &server));
  if (!server.default_source) return std::nullopt;
  // The server's answer holds just the source's name, so a second request fetches its description.
  SourceQuery query{connection_->loop(), {}, {}};
  connection_->wait(pa_context_get_source_info_by_name(connection_->context(), server.default_source->c_str(),
                                                       &on_source_info, &query));
  // An unknown source ends the query with an error and no entry, so emptiness covers both cases.
  if (query.devices.empty()) return std::nullopt;
  return std::move(query.devices.front());
}

std::expected<StreamConfig, std::string> PulseHost::default_input_config(const InputDevice& device) {
  if (!connection_) return std::unexpected(connection_error_);
  LoopLock lock(connection_->loop());
  SourceQuery query{connection_->loop(), {}, {}};
  connection_->wait(
      pa_context_get_source_info_by_name(connection_->context(), device.id.c_str(), &on_source_info, &query));
  if (query.specs.empty()) return std::unexpected(connection_->error_text());
  return StreamConfig{query.specs.front().rate, query.specs.front().channels};
}

std::expected<std::unique_ptr<InputStream>, std::string> PulseHost::build_input_stream(const InputDevice& device,
                                                                                       const StreamConfig& config,
                                                                                       BlockCallback on_block,
                                                                                       StreamErrorCallback on_error) {
  if (!connection_) return std::unexpected(connection_error_);
  pa_sample_spec spec;
  spec.format = PA_SAMPLE_FLOAT32NE;
  spec.rate = config.sample_rate;
  spec.channels = static_cast<std::uint8_t>(config.channels);
  // The uncast count is tested because the cast wraps: 258 channels would become 2 and look valid.
  if (config.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&spec))
    return std::unexpected("formato de muestras no admitido");
  // Held through the construction below, since the PulseInputStream constructor sets callbacks
  // without locking.
  LoopLock lock(connection_->loop());
  pa_stream* stream = pa_stream_new(connection_->context(), "Dictado", &spec, nullptr);
  if (!stream) return std::unexpected(connection_->error_text());
  // The new object takes over the stream's reference and releases it in its destructor; the stream
  // stays unconnected until play().
  return std::make_unique<PulseInputStream>(connection_, stream, device.id, config, std::move(on_block),
                                            std::move(on_error));
}

}  // namespace corvela_voice_core
