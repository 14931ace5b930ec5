// Signature checks against keys and signatures made by Debian's minisign at test time.

#include "layer/plugins/minisign.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/unit/shell_test_support.hpp"

namespace pellmora::plugins::minisign {
namespace {

using shell_testing::read;
using shell_testing::TempDir;
namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the file is complete before minisign
// opens it. Binary mode keeps the bytes as given.
void write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs minisign quietly; the test fails when it does.
void run(const std::string& args) {
  // Input comes from /dev/null so that a prompt meets end of file instead of hanging the test.
  // ASSERT_EQ leaves just this function, so the caller carries on after a failed command with the
  // failure already recorded.
  const std::string command = "minisign " + args + " >/dev/null 2>&1 </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A TEST key pair, made fresh for every test and thrown away with its folder.
struct TestKeys {
  // Must stay the first member: the two paths below are built from it, and members are initialised
  // in declaration order.
  TempDir dir;
  fs::path pub = dir.path() / "test.pub";
  fs::path sec = dir.path() / "test.key";
  // -W leaves the secret key without a password, so neither this step nor signing has to ask for
  // one.
  TestKeys() { run("-G -W -p " + pub.string() + " -s " + sec.string()); }

  // Signs `message` in a file; legacy form with `legacy`.
  std::string sign(const std::string& message, const std::string& trusted, bool legacy = false) {
    // Every call reuses the same file names, so the previous signature is removed first. Otherwise
    // a failed run could hand back the old one as if it were new.
    const fs::path file = dir.path() / "message.bin";
    write(file, message);
    fs::remove(dir.path() / "message.bin.minisig");
    // The trusted comment sits in single quotes on a shell command line, so it must not contain an
    // apostrophe.
    run(std::string("-S ") + (legacy ? "-l " : "") + "-s " + sec.string() + " -m " + file.string() +
        " -t '" + trusted + "'");
    return read(dir.path() / "message.bin.minisig");
  }
  PublicKey key() const {
    auto parsed = parse_public_key(read(pub));
    // ASSERT macros can't be used in a function that returns a value, so a parse failure is
    // recorded here and an empty key is returned.
    EXPECT_TRUE(parsed.has_value()) << (parsed ? "" : parsed.error());
    return parsed.value_or(PublicKey{});
  }
};

// Parse and verify errors come back through the same result, so a caller that cares which stage
// refused has to look at the message.
result<> check(const PublicKey& key, const std::string& signature_text,
               const std::string& message) {
  auto signature = parse_signature(signature_text);
  if (!signature)
    return fail(signature.error());
  return verify(key, *signature, message);
}

// The space after \x03 ends the hex escape; a hex digit there would be read as part of it. A zero
// byte would cut the string short, since it is built from a plain literal.
const std::string kMessage = "a Pellmora package\n\x01\x02\x03 with binary bytes";

TEST(Minisign, AcceptsBothSignatureFormsFromTheRightKey) {
  TestKeys keys;
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy Ed" : "prehashed ED");
    const std::string text = keys.sign(kMessage, "timestamp:1 file:message.bin", legacy);
    auto signature = parse_signature(text);
    ASSERT_TRUE(signature.has_value()) << signature.error();
    // Shows that the -l switch really produced the other form and that the parser told the two
    // apart.
    EXPECT_EQ(signature->prehashed, !legacy);
    EXPECT_EQ(signature->trusted_comment, "timestamp:1 file:message.bin");
    EXPECT_TRUE(verify(keys.key(), *signature, kMessage).has_value());
  }
}

TEST(Minisign, StreamedMessageVerifiesLikeAWholeOne) {
  TestKeys keys;
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy Ed" : "prehashed ED");
    auto signature = parse_signature(keys.sign(kMessage, "streamed", legacy));
    ASSERT_TRUE(signature.has_value());
    Verifier verifier(keys.key(), *signature);
    // The message is 40 bytes, so it arrives in eight pieces of 5. The verdict must not depend on
    // where the pieces are cut.
    for (std::size_t at = 0; at < kMessage.size(); at += 5)
      verifier.update(kMessage.substr(at, 5));
    EXPECT_TRUE(verifier.finish().has_value());
  }
}

TEST(Minisign, RefusesATamperedMessage) {
  TestKeys keys;
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy Ed" : "prehashed ED");
    const std::string text = keys.sign(kMessage, "tampered", legacy);
    std::string altered = kMessage;
    // Flips one bit, turning the "e" of "Pellmora" into "d" while the length stays the same. The
    // appended "x" further down covers a change of length.
    altered[3] ^= 1;
    auto checked = check(keys.key(), text, altered);
    ASSERT_FALSE(checked.has_value());
    EXPECT_NE(checked.error().find("signature"), std::string::npos);
    EXPECT_FALSE(check(keys.key(), text, kMessage + "x").has_value());
  }
}

TEST(Minisign, RefusesASignatureFromAnotherKeyNamingItsId) {
  TestKeys trusted, other;
  auto checked = check(trusted.key(), other.sign(kMessage, "other key"), kMessage);
  ASSERT_FALSE(checked.has_value());
  // The id in the message has to be that of the key that signed, not of the key the check was
  // given.
  EXPECT_NE(checked.error().find(key_id_text(other.key().key_id)), std::string::npos)
      << checked.error();
  EXPECT_NE(checked.error().find("signature"), std::string::npos);
}

TEST(Minisign, RefusesATamperedTrustedComment) {
  TestKeys keys;
  std::string text = keys.sign(kMessage, "version:0.7.0");
  const auto at = text.find("version:0.7.0");
  ASSERT_NE(at, std::string::npos);
  // Both texts are 13 characters, so just the comment's content changes. The message and its own
  // signature still match, which leaves the comment as the sole reason to refuse.
  text.replace(at, 13, "version:9.9.9");
  auto checked = check(keys.key(), text, kMessage);
  ASSERT_FALSE(checked.has_value());
  EXPECT_NE(checked.error().find("trusted comment"), std::string::npos) << checked.error();
}

TEST(Minisign, ReadsThePublicKeyInEveryFormItIsHandedOver) {
  TestKeys keys;
  const std::string file = read(keys.pub);
  // Drops the comment line and keeps what follows it, the bare key line with its line ending.
  const std::string line = file.substr(file.find('\n') + 1);
  // The configuration holds base64 of the whole key file.
  const std::string encoded = [&] {
    // -w0 stops base64 from wrapping its output, so the encoded file is a single line.
    const std::string command =
        "base64 -w0 " + keys.pub.string() + " > " + (keys.dir.path() / "pub.b64").string();
    EXPECT_EQ(std::system(command.c_str()), 0);
    return read(keys.dir.path() / "pub.b64");
  }();
  // This is itself parsed from the file form, so the loop mainly proves that the other forms agree
  // with it. The check after the loop ties the id to what minisign printed.
  const auto expected = keys.key();
  for (const std::string& form : {file, line, encoded}) {
    SCOPED_TRACE(form);
    auto key = parse_public_key(form);
    ASSERT_TRUE(key.has_value()) << key.error();
    EXPECT_EQ(key->key_id, expected.key_id);
    EXPECT_EQ(key->key, expected.key);
  }
  // minisign prints the id in the key file's comment.
  EXPECT_NE(file.find(key_id_text(expected.key_id)), std::string::npos);
}

TEST(Minisign, RejectsMalformedKeysAndSignatures) {
  // Covers empty input, text that isn't base64, data too short for a key, and a comment line with
  // no key after it.
  for (const std::string& key : {"", "not base64 at all", "RWQ=", "untrusted comment: x\n"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(parse_public_key(key).has_value());
  }
  TestKeys keys;
  const std::string good = keys.sign(kMessage, "fine");
  const std::string no_trusted = good.substr(0, good.find("trusted comment:"));
  for (const std::string& sig : {std::string(), std::string("garbage"), no_trusted}) {
    SCOPED_TRACE(sig);
    EXPECT_FALSE(parse_signature(sig).has_value());
  }
}

} // namespace
} // namespace pellmora::plugins::minisign
