// Fixtures of the update tests: a signer that writes minisign's formats with a key made for
// the test, and a small HTTP server on 127.0.0.1 whose answers a test scripts per path.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "shell/updater/minisign.h"

namespace updater_testing {

inline std::string base64(std::string_view bytes) {
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

template <std::size_t N>
std::string_view as_text(const std::array<std::uint8_t, N>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), N};
}

enum class Algorithm { Legacy, Prehashed };

/// Signs as minisign does, with a fresh Ed25519 key and a random key id.
class TestSigner {
 public:
  TestSigner() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    randombytes_buf(key_id_.data(), key_id_.size());
  }

  /// The same secret key under another key id: its signatures are sound but name another key.
  TestSigner with_key_id(const shell::updater::KeyId& key_id) const {
    TestSigner copy = *this;
    copy.key_id_ = key_id;
    return copy;
  }

  const shell::updater::KeyId& key_id() const { return key_id_; }

  std::string public_key_file() const {
    std::string line = "Ed";
    line += as_text(key_id_);
    line += as_text(public_key_);
    return "untrusted comment: minisign public key " + shell::updater::key_id_text(key_id_) + "\n" + base64(line) +
           "\n";
  }
  /// As the configuration carries it.
  std::string public_key_base64() const { return base64(public_key_file()); }

  std::string signature_file(std::string_view message, Algorithm algorithm = Algorithm::Prehashed,
                             const std::string& trusted_comment = "timestamp:1767225600\tfile:corvela-tessaro") const {
    std::string signed_bytes(message);
    if (algorithm == Algorithm::Prehashed) {
      std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
      crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), nullptr, 0);
      signed_bytes.assign(reinterpret_cast<const char*>(hash.data()), hash.size());
    }
    std::string signature = sign(signed_bytes);
    std::string line = algorithm == Algorithm::Prehashed ? "ED" : "Ed";
    line += as_text(key_id_);
    line += signature;
    std::string global = sign(signature + trusted_comment);
    return "untrusted comment: signature from minisign secret key\n" + base64(line) +
           "\ntrusted comment: " + trusted_comment + "\n" + base64(global) + "\n";
  }
  /// As a manifest carries it.
  std::string signature_base64(std::string_view message, Algorithm algorithm = Algorithm::Prehashed) const {
    return base64(signature_file(message, algorithm));
  }

 private:
  std::string sign(std::string_view message) const {
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), secret_key_.data());
    return {reinterpret_cast<const char*>(signature.data()), signature.size()};
  }

  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_key_{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_key_{};
  shell::updater::KeyId key_id_{};
};

/// How the server answers one path.
struct Answer {
  std::string body;
  int status = 200;
  /// The Content-Length sent; the body's own length when not given.
  std::optional<std::size_t> content_length;
  /// Waited before anything is sent.
  std::chrono::milliseconds delay{0};
  /// Sends this many bytes of the body, then holds the connection open without sending more
  /// until the client goes away or the server stops.
  std::optional<std::size_t> stall_after;
};

/// An HTTP/1.1 server on 127.0.0.1 and a free port, one connection at a time, each closed after
/// its answer. Paths it was not told of answer 404.
class LoopbackServer {
 public:
  LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("the loopback server could not listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve_loop(); });
  }
  ~LoopbackServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void answer(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
  }
  std::string url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  int requests(const std::string& path) {
    std::lock_guard lock(mutex_);
    return counts_[path];
  }

 private:
  // Waits for `events` on `fd` in short slices so that stopping is never held up for long.
  bool wait_for(int fd, short events) {
    while (!stopping_) {
      pollfd entry{fd, events, 0};
      int ready = ::poll(&entry, 1, 20);
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
    return false;
  }

  void pause(std::chrono::milliseconds span) {
    auto end = std::chrono::steady_clock::now() + span;
    while (!stopping_ && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  void serve_loop() {
    while (wait_for(listener_, POLLIN)) {
      int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      serve(client);
      ::close(client);
    }
  }

  void serve(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      if (!wait_for(client, POLLIN)) return;
      ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    std::size_t start = request.find(' ') + 1;
    std::string path = request.substr(start, request.find(' ', start) - start);

    Answer answer{"", 404};
    {
      std::lock_guard lock(mutex_);
      ++counts_[path];
      if (auto found = answers_.find(path); found != answers_.end()) answer = found->second;
    }
    pause(answer.delay);
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + (answer.status == 200 ? " OK" : " Error") +
                       "\r\nContent-Length: " + std::to_string(answer.content_length.value_or(answer.body.size())) +
                       "\r\nConnection: close\r\n\r\n";
    std::string_view body = answer.body;
    if (answer.stall_after) body = body.substr(0, *answer.stall_after);
    if (!send_all(client, head) || !send_all(client, body)) return;
    if (answer.stall_after) {
      // Held open, silent, until the client hangs up (recv answers 0) or the test ends.
      while (wait_for(client, POLLIN)) {
        if (::recv(client, buffer, sizeof buffer, 0) <= 0) return;
      }
    }
  }

  static bool send_all(int client, std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t sent = ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, int> counts_;
  std::thread thread_;
};

}  // namespace updater_testing
