#pragma once
// A compile-time perfect-hash map: hash-and-displace, so a lookup is one hash, one
// displacement pair and one key comparison. The embed tool computes the layout at build
// time; tests and in-memory tables compute it at run time with the same functions.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace pellmora {

struct Displacement {
  std::uint32_t d1 = 0;
  std::uint32_t d2 = 0;
};

struct PerfectHashes {
  std::uint32_t g = 0;  // picks the bucket
  std::uint32_t f1 = 0; // scaled by d1
  std::uint32_t f2 = 0; // offset
};

namespace detail {
constexpr std::uint64_t mix64(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}
} // namespace detail

// Seeded hash of a key; the seed is the map's hash key.
constexpr PerfectHashes perfect_hashes(std::string_view text, std::uint64_t key) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ detail::mix64(key);
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  const std::uint64_t a = detail::mix64(h ^ text.size());
  const std::uint64_t b = detail::mix64(a ^ key ^ 0x9e3779b97f4a7c15ULL);
  return {static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(a),
          static_cast<std::uint32_t>(b)};
}

constexpr std::size_t perfect_slot(const PerfectHashes& h, const Displacement& d,
                                   std::size_t slots) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(h.f1) * d.d1 + h.f2 + d.d2) % slots);
}

// A map laid out by `build_perfect_hash`: entries sit in slot order. `Entry` has a
// `path` member holding its key.
template <class Entry> struct PerfectMap {
  std::span<const Entry> entries;
  std::span<const Displacement> displacements;
  std::uint64_t key = 0;
};

template <class Entry>
const Entry* perfect_find(const PerfectMap<Entry>& map, std::string_view path) {
  if (map.entries.empty() || map.displacements.empty())
    return nullptr;
  const PerfectHashes h = perfect_hashes(path, map.key);
  const Displacement& d = map.displacements[h.g % map.displacements.size()];
  const Entry& entry = map.entries[perfect_slot(h, d, map.entries.size())];
  return entry.path == path ? &entry : nullptr;
}

struct PerfectHashLayout {
  std::uint64_t key = 0;
  std::vector<Displacement> displacements;
  std::vector<std::size_t> order; // order[slot] = index of the key placed there
};

// Keys per displacement pair; five keeps the search short and the table small.
inline constexpr std::size_t kKeysPerBucket = 5;

// Lays out the keys; deterministic for a given list. Fails on duplicate keys.
result<PerfectHashLayout> build_perfect_hash(std::span<const std::string_view> keys);

} // namespace pellmora
