// minisign signatures checked with the built-in key.
#include "shell/updater/minisign.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/core/base64.h"
#include "shell/core/strict_json.h"
#include "support/updater_test_support.h"

namespace {

using namespace shell::updater;
using updater_testing::Algorithm;
using updater_testing::base64;
using updater_testing::TestSigner;

// Reads the key from the source tree's deployment config, so a key there that no longer parses, or
// that was exchanged without updating the id below, fails this test.
TEST(UpdaterMinisign, ReadsTheDeploymentKey) {
  std::ifstream file(std::string(TESSARO_SOURCE_DIR) + "/config/deployment.json");
  auto deployment = shell::parse_strict_json(std::string(std::istreambuf_iterator<char>(file), {}), "deployment");
  ASSERT_TRUE(deployment);
  auto key = parse_public_key_base64((*deployment)["updaterPubkey"].get<std::string>());
  ASSERT_TRUE(key) << key.error().message;
  // The id its comment line names, as minisign prints ids.
  EXPECT_EQ(key_id_text(key->key_id), "B36A17FC567D7C4D");
}

// The same program is signed in both forms minisign knows: Legacy signs the bytes themselves,
// Prehashed signs their BLAKE2b hash. One public key has to verify both.
TEST(UpdaterMinisign, VerifiesBothAlgorithms) {
  TestSigner signer;
  auto key = parse_public_key_base64(signer.public_key_base64());
  ASSERT_TRUE(key);
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, the E of ELF would become part of \x7f.
  const std::string program =
      "\x7f"
      "ELF the new program";
  for (Algorithm algorithm : {Algorithm::Legacy, Algorithm::Prehashed}) {
    auto signature = parse_signature_base64(signer.signature_base64(program, algorithm));
    ASSERT_TRUE(signature) << signature.error().message;
    EXPECT_EQ(signature->algorithm,
              algorithm == Algorithm::Legacy ? SignatureAlgorithm::Legacy : SignatureAlgorithm::Prehashed);
    EXPECT_TRUE(verify_signature(program, *signature, *key));
    // One added byte is enough to fail. The signature's own comments are still intact, so the
    // error speaks of the update and not of the trusted comment.
    auto tampered = verify_signature(program + "!", *signature, *key);
    ASSERT_FALSE(tampered);
    EXPECT_EQ(tampered.error().message, "the signature of the update does not verify");
  }
}

TEST(UpdaterMinisign, RefusesAnotherKeyAndAlteredComments) {
  TestSigner signer;
  auto key = parse_public_key_base64(signer.public_key_base64());
  ASSERT_TRUE(key);
  const std::string program = "program bytes";

  // Same secret key, another id: refused for the id alone.
  shell::updater::KeyId other_id{1, 2, 3, 4, 5, 6, 7, 8};
  auto renamed = parse_signature_base64(signer.with_key_id(other_id).signature_base64(program));
  ASSERT_TRUE(renamed);
  auto by_id = verify_signature(program, *renamed, *key);
  ASSERT_FALSE(by_id);
  // Ids print with the last byte first, so the bytes 1 to 8 read 0807060504030201.
  EXPECT_EQ(by_id.error().message,
            "the update is signed with key 0807060504030201, not with the program's key " + key_id_text(key->key_id));

  // Another key that claims the program's id: the signature itself fails.
  TestSigner stranger = TestSigner().with_key_id(signer.key_id());
  auto forged = parse_signature_base64(stranger.signature_base64(program));
  ASSERT_TRUE(forged);
  // The envelope check is not given the program bytes, so this forgery can be refused before
  // anything is downloaded. The global signature was made with the stranger's secret key and fails
  // against the program's key.
  EXPECT_FALSE(check_signature_envelope(*forged, *key));
  EXPECT_FALSE(verify_signature(program, *forged, *key));

  // A trusted comment changed after signing, or a global signature spoilt.
  auto signature = parse_signature_base64(signer.signature_base64(program));
  ASSERT_TRUE(signature);
  // Only the comment changes in this copy. The global signature covers the signature together with
  // the trusted comment, so it no longer matches.
  MinisignSignature recommented = *signature;
  recommented.trusted_comment += " version:9.9.9";
  auto comment = check_signature_envelope(recommented, *key);
  ASSERT_FALSE(comment);
  EXPECT_EQ(comment.error().message, "the trusted comment of the update signature does not verify");
  MinisignSignature spoilt = *signature;
  // One flipped bit in the global signature. The signature over the program is still good, so the
  // refusal shows that verify_signature checks the envelope too.
  spoilt.global_signature[0] ^= 1;
  EXPECT_FALSE(verify_signature(program, spoilt, *key));
}

TEST(UpdaterMinisign, ReadsSignatureFilesStrictly) {
  TestSigner signer;
  std::string good = signer.signature_file("x");
  std::vector<std::string> lines;
  // Cuts the file at each newline. The four lines are, by index: 0 the untrusted comment, 1 the
  // signature, 2 the trusted comment, 3 the global signature.
  for (std::size_t start = 0, end; (end = good.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(good.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 4u);
  auto join = [](const std::vector<std::string>& parts, std::string_view newline = "\n") {
    std::string text;
    for (const auto& part : parts) text += part + std::string(newline);
    return text;
  };
  // Replaces one line in a copy, so lines stays good for the other cases.
  auto with_line = [&](std::size_t index, std::string line) {
    auto copy = lines;
    copy[index] = std::move(line);
    return join(copy);
  };
  // The decoded line holds 2 bytes of algorithm, 8 of key id and 64 of signature, 74 in all. The
  // cases below cut it to 73 bytes or overwrite the first two.
  auto signature_bytes = *shell::decode_base64(lines[1]);

  EXPECT_TRUE(parse_signature_file(good));
  EXPECT_TRUE(parse_signature_file(good.substr(0, good.size() - 1))) << "without the final newline";
  auto crlf = parse_signature_file(join(lines, "\r\n"));
  ASSERT_TRUE(crlf) << "a file with Windows line ends";
  // Parsing alone would not show a carriage return left at the end of the trusted comment.
  // Verifying does, because the global signature covers that comment byte for byte.
  EXPECT_TRUE(verify_signature("x", *crlf, *parse_public_key_base64(signer.public_key_base64())));

  struct Case {
    const char* name;
    std::string file;
  };
  const Case refused[] = {
      {"empty", ""},
      {"three lines", join({lines[0], lines[1], lines[2]})},
      {"five lines", good + "extra\n"},
      {"no untrusted comment", with_line(0, "comment: x")},
      {"no trusted comment", with_line(2, "trusted: x")},
      {"signature not base64", with_line(1, "not base64!")},
      {"signature too short", with_line(1, base64(signature_bytes.substr(0, 73)))},
      {"unknown algorithm", with_line(1, base64("Ex" + signature_bytes.substr(2)))},
      {"global signature too short", with_line(3, base64(std::string(63, 'g')))},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(parse_signature_file(c.file)) << c.name;
  }
  // The content is good, so only the extra padding sign can cause the refusal.
  EXPECT_FALSE(parse_signature_base64(base64(good) + "=")) << "base64 with stray padding";
}

TEST(UpdaterMinisign, ReadsKeyFilesStrictly) {
  TestSigner signer;
  std::string file = signer.public_key_file();
  // The key line is what follows the comment line, and pop_back drops its final newline. The
  // refused files below are put together from it.
  std::string key_line = file.substr(file.find('\n') + 1);
  key_line.pop_back();
  // These bytes are 2 of algorithm, 8 of key id and 32 of key, 42 in all, which is why 41 is one
  // short.
  auto key_bytes = *shell::decode_base64(key_line);

  EXPECT_TRUE(parse_public_key_file(file));
  const std::string refused[] = {
      key_line,                                                          // no comment line
      "comment: x\n" + key_line + "\n",                                  // not an untrusted comment
      "untrusted comment: x\n" + base64("Ex" + key_bytes.substr(2)) + "\n",  // not an Ed25519 key
      "untrusted comment: x\n" + base64(key_bytes.substr(0, 41)) + "\n",     // one byte short
      file + "extra\n",
  };
  for (const auto& text : refused) {
    EXPECT_FALSE(parse_public_key_file(text)) << text;
  }
  EXPECT_FALSE(parse_public_key_base64("not base64"));
}

}  // namespace
