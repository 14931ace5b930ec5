#pragma once
// Verifying minisign signatures: Ed25519 over the file ("Ed") or over its BLAKE2b-512
// hash ("ED"), made with the key whose id the signature names, plus the global signature
// that binds the trusted comment to it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace pellmora::plugins::minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = true; // "ED"; false for the legacy "Ed"
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment; // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// Accepts the key line alone, the text of a public-key file, or base64 of that text.
result<PublicKey> parse_public_key(std::string_view text);
// Accepts the text of a ".minisig" file or base64 of it.
result<Signature> parse_signature(std::string_view text);

// The key id as minisign prints it ("E640F21801AA8941", leading zeros left out).
std::string key_id_text(const std::array<std::uint8_t, 8>& id);

// Checks a message held in memory.
result<> verify(const PublicKey& key, const Signature& signature, std::string_view message);

// Checks a message fed in pieces, so a large package need not sit in memory.
class Verifier {
public:
  Verifier(PublicKey key, Signature signature);
  ~Verifier();
  Verifier(const Verifier&) = delete;
  Verifier& operator=(const Verifier&) = delete;

  void update(std::string_view bytes);
  result<> finish();

private:
  struct State;
  std::unique_ptr<State> m_state;
};

} // namespace pellmora::plugins::minisign
