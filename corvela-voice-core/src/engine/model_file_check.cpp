/*
 * Walks a ggml model file from its magic number to its last tensor and reports the first thing
 * that does not fit, without loading the weights. check_model_file reads the sections in file
 * order through one FileCursor, whose position carries over from step to step, so no step can be
 * moved or left out. Large payloads such as the mel filters and tensor data are skipped by their
 * computed size, which still shows whether the file is long enough to hold them.
 */
#include "engine/model_file_check.h"

#include <ggml.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>

namespace corvela_voice_core {
namespace {

constexpr std::uint32_t kGgmlFileMagic = 0x67676d6c;  // "ggml", little-endian
constexpr int kMaxTensorDimensions = 4;

class FileCursor {
 public:
  FileCursor(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  // This unsigned subtraction cannot wrap: read and skip compare the request with what remains
  // before they advance at_, so it stays at or below size_.
  std::uint64_t remaining() const { return size_ - at_; }
  bool at_end() const { return at_ == size_; }

  std::expected<void, std::string> read(void* out, std::size_t bytes, const char* what) {
    if (bytes > remaining()) return std::unexpected(std::string("archivo truncado en ") + what);
    std::size_t done = 0;
    while (done < bytes) {
      // pread takes its own offset, so the descriptor's position stays where the caller left it.
      // It may also give fewer bytes than asked, hence the loop.
      const ssize_t n = pread(fd_, static_cast<char*>(out) + done, bytes - done, static_cast<off_t>(at_ + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::unexpected(std::string("no se pudo leer el archivo: ") + std::strerror(errno));
      // The size was taken before reading began, so an end of file here means the file has shrunk
      // since.
      if (n == 0) return std::unexpected(std::string("archivo truncado en ") + what);
      done += static_cast<std::size_t>(n);
    }
    at_ += bytes;
    return {};
  }

  template <class T>
  std::expected<T, std::string> value(const char* what) {
    T out{};
    if (auto ok = read(&out, sizeof(T), what); !ok) return std::unexpected(ok.error());
    return out;
  }

  std::expected<void, std::string> skip(std::uint64_t bytes, const char* what) {
    if (bytes > remaining()) return std::unexpected(std::string("archivo truncado en ") + what);
    at_ += bytes;
    return {};
  }

 private:
  int fd_;
  std::uint64_t size_;
  std::uint64_t at_ = 0;
};

#define TRY(expression)                                                     \
  do {                                                                      \
    if (auto ok_ = (expression); !ok_) return std::unexpected(ok_.error()); \
  } while (false)

// `name` is the name the macro declares, which cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define TRY_VALUE(name, expression)                              \
  auto name##_read = (expression);                               \
  if (!name##_read) return std::unexpected(name##_read.error()); \
  const auto name = *name##_read
// NOLINTEND(bugprone-macro-parentheses)

std::expected<void, std::string> check_tensor(FileCursor& file, std::set<std::string>& names) {
  TRY_VALUE(dimensions, file.value<std::int32_t>("un tensor"));
  TRY_VALUE(name_length, file.value<std::int32_t>("un tensor"));
  TRY_VALUE(type, file.value<std::int32_t>("un tensor"));
  if (dimensions < 1 || dimensions > kMaxTensorDimensions)
    return std::unexpected("un tensor declara " + std::to_string(dimensions) + " dimensiones (se admiten de 1 a " +
                           std::to_string(kMaxTensorDimensions) + ")");
  std::int64_t elements = 1;
  for (int i = 0; i < dimensions; ++i) {
    TRY_VALUE(extent, file.value<std::int32_t>("las dimensiones de un tensor"));
    if (extent < 1) return std::unexpected("un tensor declara una dimensión de " + std::to_string(extent));
    // The product cannot overflow 64 bits: both factors are below 2^31 here, because the check
    // below runs after every dimension and not just once at the end.
    elements *= extent;
    // The library counts elements in 32 bits.
    if (elements > std::numeric_limits<std::int32_t>::max()) return std::unexpected("un tensor es demasiado grande");
  }
  // Checked before the string is made, so a false length cannot ask for more memory than the file
  // has bytes left.
  if (name_length < 1 || static_cast<std::uint64_t>(name_length) > file.remaining())
    return std::unexpected("archivo truncado en el nombre de un tensor");
  std::string name(static_cast<std::size_t>(name_length), '\0');
  TRY(file.read(name.data(), name.size(), "el nombre de un tensor"));
  if (!names.insert(name).second) return std::unexpected("el tensor «" + name + "» aparece dos veces");
  if (type < 0 || type >= GGML_TYPE_COUNT) return std::unexpected("el tensor «" + name + "» tiene un tipo desconocido");
  const auto block = static_cast<std::int64_t>(ggml_blck_size(static_cast<ggml_type>(type)));
  const auto block_bytes = static_cast<std::int64_t>(ggml_type_size(static_cast<ggml_type>(type)));
  // ggml keeps the numbers of removed types with a block size of 0, which would make the remainder
  // below divide by zero.
  if (block <= 0 || block_bytes <= 0) return std::unexpected("el tensor «" + name + "» tiene un tipo retirado");
  if (elements % block != 0) return std::unexpected("el tensor «" + name + "» no llena sus bloques");
  // Sizes go by whole blocks: 64 elements of a type that packs 32 into 18 bytes take 64 / 32 * 18
  // = 36 bytes.
  return file.skip(static_cast<std::uint64_t>(elements / block * block_bytes), "los datos de un tensor");
}

}  // namespace

std::expected<void, std::string> check_model_file(int fd) {
  struct stat info{};
  if (fstat(fd, &info) != 0) return std::unexpected(std::string("no se pudo leer el archivo: ") + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected("no es un archivo común");
  FileCursor file(fd, static_cast<std::uint64_t>(info.st_size));

  TRY_VALUE(magic, file.value<std::uint32_t>("la cabecera"));
  if (magic != kGgmlFileMagic) return std::unexpected("no es un modelo ggml");

  // n_vocab, n_audio_ctx, n_audio_state, n_audio_head, n_audio_layer, n_text_ctx,
  // n_text_state, n_text_head, n_text_layer, n_mels, ftype.
  std::array<std::int32_t, 11> hyper{};
  TRY(file.read(hyper.data(), sizeof(hyper), "los hiperparámetros"));
  // The last value, ftype, is left out because 0 is valid there.
  for (std::size_t i = 0; i + 1 < hyper.size(); ++i) {
    if (hyper[i] <= 0) return std::unexpected("hiperparámetro " + std::to_string(i) + " no positivo");
  }

  TRY_VALUE(mel_count, file.value<std::int32_t>("los filtros mel"));
  TRY_VALUE(fft_count, file.value<std::int32_t>("los filtros mel"));
  if (mel_count < 0 || fft_count < 0) return std::unexpected("filtros mel de tamaño negativo");
  // With both counts non-negative and below 2^31, the product times 4 stays under 2^64, so the
  // size cannot wrap to a small one.
  TRY(file.skip(static_cast<std::uint64_t>(mel_count) * static_cast<std::uint64_t>(fft_count) * sizeof(float),
                "los filtros mel"));

  TRY_VALUE(vocabulary, file.value<std::int32_t>("el vocabulario"));
  if (vocabulary < 0) return std::unexpected("vocabulario de tamaño negativo");
  for (std::int32_t i = 0; i < vocabulary; ++i) {
    TRY_VALUE(length, file.value<std::uint32_t>("el vocabulario"));
    TRY(file.skip(length, "el vocabulario"));
  }

  // No tensor count is read, so tensors must run exactly to the end of the file. Each pass
  // consumes at least its 12-byte header or fails, so the loop ends, and stray trailing bytes are
  // taken for another tensor.
  std::set<std::string> names;
  while (!file.at_end()) TRY(check_tensor(file, names));
  if (names.empty()) return std::unexpected("archivo truncado: no trae pesos");
  return {};
}

}  // namespace corvela_voice_core
