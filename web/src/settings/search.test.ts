// @vitest-environment node
import { buildEntries, mergeEntries } from "./nav";
import {
  hitLinks,
  hitSummary,
  matchCountText,
  noMatchText,
  searchSettings,
  textMatches,
  type SearchHit,
} from "./search";
import { navInput } from "./testing";

const shown = mergeEntries(buildEntries(navInput()));
const search = (q: string) => searchSettings(q, shown);
const labels = (q: string) => search(q).map((r) => r.entry.label);

describe("matching a text", () => {
  it.each([
    ["Members & invites", "invite", true],
    ["Members & invites", "mem", true],
    ["Access key ID", "key", true],
    ["Each person, per day", "per", true],
    ["Cloud speech-to-text", "text", true],
    ["Connections & Relays", "relays", true],
    ["Workspace profile", "pace", true],
    ["Workspace profile", "ac", false],
    ["Font", "", false],
    ["Sidebar", "bar", true],
    ["Sidebar", "ba", false],
  ])("%s against %s", (text, q, expected) => {
    expect(textMatches(text, q)).toBe(expected);
  });
});

describe("settings search", () => {
  it("finds Members & invites for invite, with its invitation hits", () => {
    const [first] = search("invite");
    expect(first?.entry.label).toBe("Members & invites");
    expect(first?.rank).toBe(0);
    expect(first?.hits.map((h) => [h.title, h.find])).toEqual([
      ["Invitations", "part:workspace:invitations"],
      ["Email an invite", "Email an invite"],
    ]);
  });

  it("finds Storage & email through a keyword, opening the page itself", () => {
    expect(search("s3")).toEqual([
      expect.objectContaining({
        rank: 3,
        hits: [{ title: "s3", rank: 3, find: undefined }],
      }),
    ]);
    expect(labels("s3")).toEqual(["Storage & email"]);
    const smtp = search("smtp")[0]!;
    expect(smtp.entry.label).toBe("Storage & email");
    expect(smtp.hits[0]).toMatchObject({ title: "Email", rank: 1, find: "part:workspace:email" });
  });

  it("ranks label matches, then second parts, then titles, then keywords; ties keep navigation order", () => {
    const results = search("font");
    expect(results.map((r) => [r.entry.label, r.rank])).toEqual([["Appearance", 2]]);
    expect(results[0]!.hits.map((h) => h.title)).toEqual(["Font", "Code font"]);
    const usage = search("usage");
    expect(usage.map((r) => [r.entry.label, r.rank])).toEqual([
      ["AI tools & usage", 0],
      ["Usage", 0],
    ]);
    expect(usage[0]!.hits[0]).toMatchObject({ title: "Your usage", rank: 1 });
  });

  it("keeps a hit title once and lets a label match skip keywords", () => {
    const results = search("sign");
    const profile = results.find((r) => r.entry.key === "profile")!;
    expect(profile.hits.filter((h) => h.title === "Signed in")).toHaveLength(1);
    const agents = search("agents");
    expect(agents.find((r) => r.entry.key === "agents")).toMatchObject({ rank: 0, hits: [] });
  });

  it("searches nothing for a blank query and trims and lower-cases the rest", () => {
    expect(search("   ")).toEqual([]);
    expect(labels("  THEME ")).toEqual(labels("theme"));
  });

  it("says how many entries match, or that nothing does", () => {
    expect(search("xyz")).toEqual([]);
    expect(matchCountText(1)).toBe("1 match");
    expect(matchCountText(3)).toBe("3 matches");
    expect(noMatchText(" xyz ")).toBe(
      "Nothing matches “xyz”. Try a word like font, invite or storage.",
    );
  });
});

describe("hit lists", () => {
  const hits = (n: number): SearchHit[] =>
    Array.from({ length: n }, (_, i) => ({ title: `T${i + 1}`, rank: 2 }));
  it("shows three titles and counts the rest", () => {
    expect(hitSummary(hits(2))).toBe("T1 · T2");
    expect(hitSummary(hits(5))).toBe("T1 · T2 · T3 +2");
  });
  it("lists up to six links, only when there are several hits", () => {
    expect(hitLinks(hits(1))).toEqual([]);
    expect(hitLinks(hits(8)).map((h) => h.title)).toEqual(["T1", "T2", "T3", "T4", "T5", "T6"]);
  });
});
