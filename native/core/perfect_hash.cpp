/*
 * Computes a minimal perfect hash: n distinct keys are assigned to n slots with no gaps or
 * collisions. Keys are hashed into small buckets, and for each bucket a pair of displacements is
 * searched that sends its keys to free slots. If a bucket can't be placed, the whole attempt is
 * dropped and repeated with another hash key. The same keys in the same order give the same
 * layout.
 */
#include "core/perfect_hash.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <set>

#include "core/text.hpp"

namespace pellmora {
namespace {

constexpr int kMaxKeyAttempts = 200;

// Tries one hash key; nothing when some bucket finds no free displacement.
std::optional<PerfectHashLayout> try_key(std::span<const std::string_view> keys,
                                         std::uint64_t key) {
  const std::size_t n = keys.size();
  // Rounds up, so a remainder gets a bucket too: with 4 keys per bucket, 10 keys would need 3.
  const std::size_t bucket_count = (n + kKeysPerBucket - 1) / kKeysPerBucket;

  std::vector<PerfectHashes> hashes;
  hashes.reserve(n);
  for (const auto k : keys)
    hashes.push_back(perfect_hashes(k, key));

  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i)
    buckets[hashes[i].g % bucket_count].push_back(i);

  // Place the fullest buckets first while most slots are still free.
  std::vector<std::size_t> by_size(bucket_count);
  std::iota(by_size.begin(), by_size.end(), 0);
  // The stable sort keeps buckets of equal size in index order, so the outcome doesn't depend on
  // the library's sorting.
  std::stable_sort(by_size.begin(), by_size.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  PerfectHashLayout layout;
  layout.key = key;
  layout.displacements.resize(bucket_count);
  std::vector<std::optional<std::size_t>> slots(n);
  // Marks slots taken by the bucket being tried, without clearing between tries.
  std::vector<std::uint64_t> tried(n, 0);
  // Raised before each try, so the initial zeros in `tried` never match and marks left by a failed
  // pair expire by themselves.
  std::uint64_t generation = 0;
  std::vector<std::size_t> placed;

  for (const std::size_t b : by_size) {
    const auto& bucket = buckets[b];
    if (bucket.empty())
      continue;
    bool done = false;
    for (std::uint32_t d1 = 0; d1 < n && !done; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !done; ++d2) {
        ++generation;
        placed.clear();
        const Displacement d{d1, d2};
        bool fits = true;
        for (const std::size_t i : bucket) {
          const std::size_t s = perfect_slot(hashes[i], d, n);
          // A slot is refused if an earlier bucket owns it or if another key of this bucket has
          // just landed on it.
          if (slots[s] || tried[s] == generation) {
            fits = false;
            break;
          }
          tried[s] = generation;
          placed.push_back(s);
        }
        if (!fits)
          continue;
        // `placed` was filled in bucket order, so entry j is the slot of key j. Slots are claimed
        // only once the whole bucket fits, which leaves nothing to undo after a failed pair.
        for (std::size_t j = 0; j < bucket.size(); ++j)
          slots[placed[j]] = bucket[j];
        layout.displacements[b] = d;
        done = true;
      }
    }
    if (!done)
      return std::nullopt;
  }

  // n keys now sit in n different slots, so every slot holds a value and can be dereferenced.
  layout.order.reserve(n);
  for (const auto& s : slots)
    layout.order.push_back(*s);
  return layout;
}

} // namespace

result<PerfectHashLayout> build_perfect_hash(std::span<const std::string_view> keys) {
  // Equal keys hash alike under any hash key and would always collide, so without this check a
  // duplicate would use up every attempt and end in a misleading error.
  std::set<std::string_view> seen;
  for (const auto k : keys) {
    if (!seen.insert(k).second)
      return fail(fill("The key \"{}\" appears twice.", k));
  }
  // An empty set is a success with an empty layout, as for an asset table without pages.
  if (keys.empty())
    return PerfectHashLayout{};

  // A fixed seed sequence keeps the generated tables identical from build to build.
  std::uint64_t seed = 0x50656c6c6d6f7261ULL;
  for (int attempt = 0; attempt < kMaxKeyAttempts; ++attempt) {
    seed = detail::mix64(seed + 0x9e3779b97f4a7c15ULL);
    if (auto layout = try_key(keys, seed))
      return std::move(*layout);
  }
  return fail(fill("Couldn't lay out a perfect hash for {} keys.", keys.size()));
}

} // namespace pellmora
