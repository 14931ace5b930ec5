// Bios as profile cards read them: asked once per person, kept until Knowledge changes.
import type { Api } from "../../lib/api/client";
import type { MemberBio } from "../../people/card/bio";
import type { Bio } from "../client";

export interface BioCache {
  read(memberId: string): Promise<MemberBio | null>;
  /** Drops what is kept, for one person or everyone. */
  forget(memberId?: string): void;
}

/** The card's two lines of a bio; null when the person has written none. */
export function cardBio(bio: Bio): MemberBio | null {
  if (!bio.page && !bio.responsibilities.trim() && !bio.goals.trim()) return null;
  return { responsibilities: bio.responsibilities, goals: bio.goals };
}

export function createBioCache(load: (memberId: string) => Promise<Bio>): BioCache {
  const kept = new Map<string, Promise<MemberBio | null>>();
  return {
    read(memberId) {
      let bio = kept.get(memberId);
      if (!bio) {
        bio = load(memberId).then(cardBio);
        kept.set(memberId, bio);
        // A failure isn't kept: the next card asks again.
        bio.catch(() => {
          if (kept.get(memberId) === bio) kept.delete(memberId);
        });
      }
      return bio;
    },
    forget(memberId) {
      if (memberId === undefined) kept.clear();
      else kept.delete(memberId);
    },
  };
}

const caches = new WeakMap<object, BioCache>();

/** The cache of an account and workspace: one per API client. */
export function bioCacheFor(api: Pick<Api, "call">): BioCache {
  let cache = caches.get(api);
  if (!cache) {
    // The client comes with the first card that asks: the first paint has no use for it.
    const client = import("../client").then((m) => m.knowledgeClient(api));
    cache = createBioCache((memberId) => client.then((c) => c.bio(memberId)));
    caches.set(api, cache);
  }
  return cache;
}
