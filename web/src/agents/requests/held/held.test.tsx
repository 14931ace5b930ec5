import { act, fireEvent, screen } from "@testing-library/react";
import { member } from "../../../lib/live/testing";
import { renderInWorkspace, viewer } from "../../../messages/row/testing";
import { HeldCard } from "./HeldCard";
import { heldHead, heldIntro, heldItem, heldLine, type HeldEvent } from "./phrases";

// Each test loads a workspace on a fake server: slow on a busy machine.
vi.setConfig({ testTimeout: 15_000, hookTimeout: 15_000 });

const item = (fields: Record<string, unknown> = {}) =>
  heldItem({
    id: "h-1",
    agentId: "m-scout",
    requesterId: "m-me",
    kind: "page",
    title: "Release checklist",
    pageId: null,
    from: "a DM with Scout",
    audience: "everyone in #general",
    text: "Adds the staging smoke test step",
    body: "- [ ] Run the staging smoke test",
    ...fields,
  });

describe("held knowledge texts", () => {
  it.each([
    [{ kind: "note" }, "Scout wants to add to “Release checklist”"],
    [{ kind: "page", pageId: "p-9" }, "Scout wants to change “Release checklist”"],
    [{ kind: "page", pageId: null }, "Scout wants to create “Release checklist”"],
  ])("heads %j", (fields, text) => {
    expect(heldHead(item(fields), "Scout")).toBe(text);
  });

  it("says where it came from and who reads the page", () => {
    expect(heldHead(item(), undefined)).toBe("An agent wants to create “Release checklist”");
    expect(heldIntro(item())).toBe(
      "From a DM with Scout. Everyone in #general reads that page, so it waits for you: nobody else sees it unless you share it.",
    );
  });

  const event = (fields: Partial<HeldEvent>): HeldEvent => ({
    id: "h-1",
    agentId: "m-scout",
    requesterId: "m-me",
    kind: "page",
    title: "Release checklist",
    status: "held",
    ...fields,
  });
  const names = { agent: "Scout", requester: "Nelka Dev" };
  it.each<[string, Partial<HeldEvent>, { holds: boolean; id?: string }, string | null]>([
    [
      "shared",
      { status: "shared" },
      { holds: false },
      "Scout's proposal for “Release checklist” was shared",
    ],
    [
      "discarded",
      { status: "discarded" },
      { holds: false },
      "Scout's proposal for “Release checklist” was discarded",
    ],
    ["held, the viewer's and in the store", {}, { holds: true }, null],
    [
      "held, the viewer's but not in the store",
      {},
      { holds: false },
      "Scout wants to create or change “Release checklist”",
    ],
    [
      "held note, the viewer's",
      { kind: "note" },
      { holds: false },
      "Scout wants to add to “Release checklist”",
    ],
    [
      "held for someone else",
      {},
      { holds: false, id: "m-other" },
      "Scout wants to create or change “Release checklist”: it waits for Nelka Dev to share it",
    ],
  ])("reads %s", (_, fields, viewerFacts, text) => {
    expect(
      heldLine(event(fields), names, { id: viewerFacts.id ?? "m-me", holds: viewerFacts.holds }),
    ).toBe(text);
  });

  it("names the person it works for when the requester is unknown", () => {
    expect(heldLine(event({}), { agent: "Scout" }, { id: "m-other", holds: false })).toBe(
      "Scout wants to create or change “Release checklist”: it waits for the person it works for to share it",
    );
  });
});

describe("the held knowledge card", () => {
  let mounted: ReturnType<typeof renderInWorkspace> | null = null;
  afterEach(() => {
    mounted?.fetch.restore();
    mounted?.unmount();
  });

  async function show(fields: Record<string, unknown> = {}) {
    mounted = renderInWorkspace(<HeldCard item={{ ...item(fields) }} />, {
      members: [viewer, member({ id: "m-scout", kind: "agent", displayName: "Scout" })],
      routes: {
        "POST /api/knowledge/held/h-1/share": { json: {} },
        "POST /api/knowledge/held/h-1/discard": { json: {} },
      },
    });
    await screen.findByRole("article");
  }
  const posts = () =>
    mounted!.fetch.requests
      .filter((r) => r.method === "POST")
      .map((r) => [new URL(r.url).pathname, r.body]);

  it("shows the change on demand, as plain text", async () => {
    await show({ body: "<b>not bold</b>" });
    expect(screen.queryByText("<b>not bold</b>")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Show the change" }));
    expect(screen.getByText("<b>not bold</b>")).toBeVisible();
    fireEvent.click(screen.getByRole("button", { name: "Hide the change" }));
    expect(screen.queryByText("<b>not bold</b>")).toBeNull();
  });

  it.each([
    ["a note", { kind: "note" }, "Added to “Release checklist”, for a person to check"],
    ["a page", {}, "Sent to “Release checklist”'s reviewers"],
  ])("shares %s", async (_, fields, toast) => {
    await show(fields);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Share" })));
    expect(posts()).toEqual([["/api/knowledge/held/h-1/share", {}]]);
    expect(await screen.findByText(toast)).toBeVisible();
  });

  it("discards", async () => {
    await show({ body: "" });
    expect(screen.queryByRole("button", { name: "Show the change" })).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Discard" })));
    expect(posts()).toEqual([["/api/knowledge/held/h-1/discard", {}]]);
    expect(await screen.findByText("Discarded")).toBeVisible();
  });
});
