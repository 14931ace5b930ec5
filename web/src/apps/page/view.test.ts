// @vitest-environment node
import { banner, headerChip, showing } from "./view";
import { appOf, releasedApp, version } from "./testing";

const who = (id: string) => (id === "m-agent" ? "Scout" : "Mira");

describe("which release shows", () => {
  it.each([
    ["nothing live, nothing asked: the draft", appOf(), {}, { draft: true, versionId: null }],
    [
      "nothing live, a version asked",
      appOf(),
      { versionId: "v3" },
      { draft: false, versionId: "v3" },
    ],
    ["live, nothing asked: live", releasedApp(), {}, { draft: false, versionId: null }],
    ["live, draft asked", releasedApp(), { draft: true }, { draft: true, versionId: null }],
    [
      "the live version asked is live",
      releasedApp(),
      { versionId: "v2" },
      { draft: false, versionId: null },
    ],
  ])("%s", (_, app, asked, expected) => {
    expect(showing(app, asked)).toEqual(expected);
  });
});

describe("the header's version chip", () => {
  it.each([
    ["live", releasedApp(), {}, "v2"],
    ["the draft", releasedApp(), { draft: true }, "Draft"],
    ["an earlier release", releasedApp(), { versionId: "v1" }, "v1"],
    ["the unnumbered candidate", releasedApp(), { versionId: "v3" }, "Waiting to be published"],
    ["nothing live", appOf(), {}, "Draft"],
  ])("%s → %s", (_, app, asked, chip) => {
    expect(headerChip(app, showing(app, asked))).toBe(chip);
  });
});

const texts = (b: ReturnType<typeof banner>) =>
  b && { kind: b.kind, text: b.title + b.text, actions: b.actions.map((a) => a.label) };

describe("the banner on the app tab", () => {
  it.each([
    [
      "archived, for a manager",
      releasedApp({ archivedAt: "2026-03-03T00:00:00Z" }),
      {},
      {
        kind: "archived",
        text: "Archived. Nobody can open it until it's restored.",
        actions: ["Restore"],
      },
    ],
    [
      "archived, for others",
      releasedApp({ archivedAt: "2026-03-03T00:00:00Z", canManage: false }),
      {},
      { kind: "archived", text: "Archived. Nobody can open it until it's restored.", actions: [] },
    ],
    [
      "a waiting request beats the draft for managers",
      releasedApp({ draftChanged: true }),
      { draft: true },
      {
        kind: "request",
        text: "Scout asks to publish a new version. Adds a chart",
        actions: ["Preview it", "Publish", "Decline"],
      },
    ],
    [
      "previewing the waiting request",
      releasedApp(),
      { versionId: "v3" },
      {
        kind: "request",
        text: "Scout asks to publish a new version. Adds a chart",
        actions: ["Back to live", "Publish", "Decline"],
      },
    ],
    [
      "others don't see the request; they see the preview",
      releasedApp({ canManage: false }),
      { versionId: "v3" },
      {
        kind: "preview",
        text: "Previewing what's waiting to be published. With the preview's data.",
        actions: ["Back to live"],
      },
    ],
    [
      "the draft of a live app, changed",
      releasedApp({ pendingRequestId: null, draftChanged: true }),
      { draft: true },
      {
        kind: "draft",
        text: "Draft. Not published yet: people see v2. It shows the preview's data.",
        actions: ["Open live", "Publish"],
      },
    ],
    [
      "the draft of an app with nothing live",
      appOf({ draftChanged: true }),
      {},
      {
        kind: "draft",
        text: "Draft. Nobody else sees it until it's published. It shows the preview's data.",
        actions: ["Publish"],
      },
    ],
    [
      "the unchanged draft",
      releasedApp({ pendingRequestId: null }),
      { draft: true },
      {
        kind: "draft",
        text: "Draft. Not published yet: people see v2. It shows the preview's data.",
        actions: ["Open live"],
      },
    ],
    [
      "an earlier release",
      releasedApp({ pendingRequestId: null }),
      { versionId: "v1" },
      {
        kind: "preview",
        text: "Previewing v1. With today's live data.",
        actions: ["Back to live"],
      },
    ],
    [
      "live with a changed draft",
      releasedApp({ pendingRequestId: null, draftChanged: true }),
      {},
      {
        kind: "changed",
        text: "The draft has changes that aren't published.",
        actions: ["Preview the draft"],
      },
    ],
    ["live, nothing to say", releasedApp({ pendingRequestId: null }), {}, null],
  ])("%s", (_, app, asked, expected) => {
    expect(texts(banner(app, showing(app, asked), who))).toEqual(expected);
  });

  it("shows the note's first line as plain text", () => {
    const app = releasedApp({
      versions: [
        version({ id: "v3", status: "candidate", note: "Adds **milestones** [here](x)\nmore" }),
      ],
    });
    expect(banner(app, showing(app, {}), who)?.text).toBe(" Adds milestones here");
  });

  it("leaves the note out when the request has none", () => {
    const app = releasedApp({ versions: [version({ id: "v3", status: "candidate" })] });
    expect(banner(app, showing(app, {}), who)?.text).toBe("");
  });
});
