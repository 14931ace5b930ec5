// @vitest-environment node
// Settings › Members over 5,000 people (the search figures' workspace, with e-mail addresses and
// pronouns): each query typed letter by letter, one search per key as the page runs it, for an
// owner (e-mail addresses searched too) and for a member (goal: under 5 ms a key); and the
// list's order, made once when the people change.
// Run by scripts/bench.d/members, or by hand: cd web && npx vitest bench --run bench/members.bench.ts
import { afterAll, bench, describe } from "vitest";
import type { Member } from "../src/lib/api/types";
import { memberSearch, orderMembers } from "../src/admin/members/members";
import { sampled } from "./sampled";
import { workspacePlan } from "./search-workspace";

const PRONOUNS = ["", "she/her", "he/him", "they/them"];
const plan = workspacePlan();
const people: Member[] = plan.people.map((p, i) => ({
  id: `m-p${i}`,
  kind: "human",
  displayName: p.name,
  handle: p.handle,
  title: p.title,
  pronouns: PRONOUNS[i % PRONOUNS.length],
  email: `${p.handle}@team${i % 40}.example`,
  role: i % 50 === 0 ? "owner" : "member",
}));
const QUERIES = ["hana costa", "design lead", "@ivo", "team7.example they"];

const { options, note, table } = sampled(30, 5);

/** Every prefix of the query, as typed. */
const keys = (query: string) => Array.from(query, (_, i) => query.slice(0, i + 1));

describe(`${people.length} members`, () => {
  bench(
    "order",
    () => {
      const t0 = performance.now();
      const ordered = orderMembers(people, "m-p42");
      note("order (once per change)", performance.now() - t0, `${ordered[0]!.displayName} first`);
    },
    options,
  );
  const ordered = orderMembers(people, "m-p42");
  for (const owner of [true, false]) {
    for (const query of QUERIES) {
      bench(
        `${owner ? "owner" : "member"}: ${query}`,
        () => {
          // A fresh page each round: the first key searches everyone.
          const search = memberSearch(ordered, owner);
          let worst = 0;
          let shown = 0;
          for (const typed of keys(query)) {
            const t0 = performance.now();
            shown = search(typed).length;
            worst = Math.max(worst, performance.now() - t0);
          }
          note(`${owner ? "owner" : "member"}, "${query}", slowest key`, worst, `${shown} shown`);
        },
        options,
      );
    }
  }
});

afterAll(() => {
  console.log(table("Members search (goal: under 5 ms a key)"));
});
