/*
 * Parses minisign public keys and signatures and checks a message against them with libsodium.
 * Both parsers undo an optional base64 wrapping, split the text into lines, decode the lines they
 * need and copy fixed-size fields out of the bytes. A Verifier then takes a key and a signature,
 * is fed the message through update and gives its verdict in finish, to be called once, after the
 * last update. The key id, the file signature and the signature over the trusted comment must all
 * hold for it to succeed.
 */
#include "layer/plugins/minisign.hpp"

#include <sodium.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "core/text.hpp"

namespace pellmora::plugins::minisign {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

void init_sodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0)
      std::abort(); // no randomness source: nothing else would work
  });
}

// Like minisign, only line ends are dropped: blanks belong to a trusted comment.
std::string_view strip(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

std::optional<std::vector<std::uint8_t>> base64(std::string_view text) {
  init_sodium();
  // Four characters give three bytes, and the extra three leave room for a short last group: 56
  // characters reserve 45 bytes for 42 decoded ones.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t len = 0;
  // Blanks and line ends are skipped. With no end pointer passed, libsodium fails unless it can
  // read the text to its last character, so trailing junk is refused.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \r\n\t", &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

// The views point into `text`, which has to outlive them. Empty lines are left out: "a\r\n\nb"
// gives "a" and "b".
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = strip(text.substr(0, end));
    if (!line.empty())
      out.push_back(line);
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// Base64 of a whole file is recognised by decoding to text that starts with a comment.
std::optional<std::string> unwrap_base64_file(std::string_view text) {
  auto trimmed = text;
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
    trimmed.remove_suffix(1);
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front())))
    trimmed.remove_prefix(1);
  // A minisign file has several lines, so a line end left after trimming means the text isn't
  // wrapped. A bare key line gets past this test but decodes to bytes starting with "Ed", and the
  // prefix test below turns it down.
  if (trimmed.find('\n') != std::string_view::npos)
    return std::nullopt;
  auto bytes = base64(trimmed);
  if (!bytes)
    return std::nullopt;
  std::string decoded(bytes->begin(), bytes->end());
  if (decoded.rfind(kUntrusted, 0) != 0)
    return std::nullopt;
  return decoded;
}

} // namespace

std::string key_id_text(const std::array<std::uint8_t, 8>& id) {
  // minisign prints the id as a little-endian number in hex, without leading zeros.
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The last byte comes first: 41 89 AA 01 18 F2 40 E6 becomes E640F21801AA8941. An id of zeros
  // gives "0".
  for (int i = 7; i >= 0; --i) {
    out += digits[id[i] >> 4];
    out += digits[id[i] & 15];
  }
  const auto first = out.find_first_not_of('0');
  return first == std::string::npos ? "0" : out.substr(first);
}

result<PublicKey> parse_public_key(std::string_view text) {
  std::string unwrapped;
  if (auto decoded = unwrap_base64_file(text))
    unwrapped = *decoded;
  else
    unwrapped = std::string(text);

  std::string_view key_line;
  for (auto line : lines(unwrapped)) {
    if (line.rfind(kUntrusted, 0) == 0)
      continue;
    // The first line that isn't an untrusted comment is taken as the key and later lines are
    // ignored. The view points into `unwrapped`, not into the vector, so it outlasts the loop.
    key_line = line;
    break;
  }
  auto bytes = base64(key_line);
  // The 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key.
  if (key_line.empty() || !bytes || bytes->size() != 42)
    return fail("the public key isn't a minisign public key");
  if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd')
    return fail("the public key isn't an Ed25519 minisign key");
  PublicKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(key.key.data(), bytes->data() + 10, 32);
  return key;
}

result<Signature> parse_signature(std::string_view text) {
  std::string unwrapped;
  if (auto decoded = unwrap_base64_file(text))
    unwrapped = *decoded;
  else
    unwrapped = std::string(text);

  auto all = lines(unwrapped);
  std::size_t i = 0;
  if (i < all.size() && all[i].rfind(kUntrusted, 0) == 0)
    ++i;
  // What is left must be the file signature, the trusted comment and the global signature. The
  // count is tested first, so the indexing stays within the list.
  if (all.size() - i != 3 || all[i + 1].rfind(kTrusted, 0) != 0)
    return fail("the signature isn't in minisign format");

  auto sig = base64(all[i]);
  auto global = base64(all[i + 2]);
  if (!sig || sig->size() != 74 || !global || global->size() != 64)
    return fail("the signature isn't in minisign format");
  Signature out;
  if ((*sig)[0] == 'E' && (*sig)[1] == 'D')
    out.prehashed = true;
  else if ((*sig)[0] == 'E' && (*sig)[1] == 'd')
    out.prehashed = false;
  else
    return fail("the signature uses an algorithm this updater doesn't know");
  std::memcpy(out.key_id.data(), sig->data() + 2, 8);
  std::memcpy(out.signature.data(), sig->data() + 10, 64);
  // Kept byte for byte, since finish checks the global signature over exactly this text.
  out.trusted_comment = std::string(all[i + 1].substr(kTrusted.size()));
  std::memcpy(out.global_signature.data(), global->data(), 64);
  return out;
}

struct Verifier::State {
  PublicKey key;
  Signature signature;
  crypto_generichash_state hash;
  std::string whole; // legacy signatures cover the message itself
};

Verifier::Verifier(PublicKey key, Signature signature) : m_state(std::make_unique<State>()) {
  init_sodium();
  m_state->key = key;
  m_state->signature = std::move(signature);
  // An unkeyed hash of the longest size, 64 bytes; finish has to ask for the same length.
  crypto_generichash_init(&m_state->hash, nullptr, 0, crypto_generichash_BYTES_MAX);
}

Verifier::~Verifier() = default;

void Verifier::update(std::string_view bytes) {
  // A prehashed signature needs just the running hash; a legacy one gathers the whole message in
  // memory.
  if (m_state->signature.prehashed)
    crypto_generichash_update(&m_state->hash, reinterpret_cast<const unsigned char*>(bytes.data()),
                              bytes.size());
  else
    m_state->whole.append(bytes);
}

result<> Verifier::finish() {
  const auto& sig = m_state->signature;
  const auto& key = m_state->key;
  // Tested first so that a signature from another key is reported with both ids and not as a
  // mismatch with the package.
  if (sig.key_id != key.key_id)
    return fail(fill("the signature was made with key {}, not with the trusted key {}",
                     key_id_text(sig.key_id), key_id_text(key.key_id)));

  int bad;
  if (sig.prehashed) {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&m_state->hash, digest, sizeof digest);
    bad = crypto_sign_verify_detached(sig.signature.data(), digest, sizeof digest, key.key.data());
  } else {
    bad = crypto_sign_verify_detached(sig.signature.data(),
                                      reinterpret_cast<const unsigned char*>(m_state->whole.data()),
                                      m_state->whole.size(), key.key.data());
  }
  if (bad != 0)
    return fail("the signature doesn't match the package");

  // The global signature covers the file signature followed by the trusted comment.
  std::string signed_comment(reinterpret_cast<const char*>(sig.signature.data()), 64);
  signed_comment += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), key.key.data()) != 0)
    return fail("the signature's trusted comment has been altered");
  return {};
}

result<> verify(const PublicKey& key, const Signature& signature, std::string_view message) {
  Verifier verifier(key, signature);
  verifier.update(message);
  return verifier.finish();
}

} // namespace pellmora::plugins::minisign
