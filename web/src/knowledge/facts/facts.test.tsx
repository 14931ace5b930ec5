import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeRoutes } from "../../lib/api/testing";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import type { Fact, FactContext } from "../client";
import { PageFacts } from "./PageFacts";
import { contextChips, factState, factsCount, reviewProblem } from "./facts";

const NOW = new Date("2026-03-10T12:00:00Z");
const DAY = 86_400_000;
const at = (days: number) => new Date(NOW.getTime() + days * DAY).toISOString();

const fact = (fields: Partial<Fact> & { id: string }): Fact => ({
  text: "Prod deploys stop at 4pm on Fridays",
  ownerId: null,
  review: null,
  dueAt: at(30),
  validatedAt: at(-60),
  validatedBy: OTHER.id,
  evidence: "Asked the release team",
  createdAt: at(-90),
  context: null,
  ...fields,
});

const names = (id: string) => ({ [ME.id]: "Nelka Dev", [OTHER.id]: "Tomás Ruiz" })[id] ?? id;

afterEach(restoreFetch);

describe("a fact's words", () => {
  it.each<[string, Partial<Fact>, object]>([
    [
      "due in the past",
      { review: "due", dueAt: at(-3) },
      {
        kind: "due",
        text: "Review due 3 days ago",
        title: "Check it again: it may still be right",
      },
    ],
    [
      "checked, next check ahead",
      {},
      { kind: "checked", by: "Tomás Ruiz", title: "Next check in 30 days" },
    ],
    [
      "observed by an agent",
      { validatedBy: null, context: { kind: "fact", status: "observed" } },
      { kind: "added", by: "an agent" },
    ],
  ])("%s", (_, fields, expected) => {
    expect(factState(fact({ id: "f", ...fields }), names, NOW)).toMatchObject(expected);
  });

  it("chips a context in order: kind, proposal, commit, paths, moved head, source", () => {
    const context: FactContext = {
      kind: "convention",
      status: "proposed",
      branch: "feat/retry",
      repository: "acme/api",
      commit: "0123456789abcdef",
      paths: ["src/a.ts", "src/b.ts", "src/c.ts", "src/d.ts"],
      staleHead: "fedcba9876543210",
      source: "PR #42",
    };
    const chips = contextChips(context);
    expect(chips.map((c) => c.text)).toEqual([
      "Convention",
      "Unmerged proposal · feat/retry",
      "acme/api@0123456",
      "src/a.ts, src/b.ts +2",
      "Older commit · now fedcba9",
      "PR #42",
    ]);
    expect(chips[3]!.title).toBe("src/a.ts\nsrc/b.ts\nsrc/c.ts\nsrc/d.ts");
    expect(contextChips({ kind: "fact", status: "established" })).toEqual([]);
  });

  it("counts what is kept and what is due", () => {
    expect(factsCount([])).toBe("None yet");
    expect(factsCount([fact({ id: "a" }), fact({ id: "b", review: "due" })])).toBe(
      "2 kept checked · 1 due for review",
    );
  });

  it.each<[string, Parameters<typeof reviewProblem>, string | null]>([
    ["no evidence", ["confirm", "  ", "", "x"], "Say what you checked."],
    ["confirmed with evidence", ["confirm", "Looked", "", "x"], null],
    [
      "an update with the old text",
      ["update", "Looked", " x ", "x"],
      "The new text is the same as the old.",
    ],
    ["an update with no text", ["update", "Looked", "", "x"], "Say what it is now."],
    ["an update with new text", ["update", "Looked", "y", "x"], null],
    ["a removal with evidence", ["remove", "Gone", "", "x"], null],
  ])("a review: %s", (_, args, problem) => {
    expect(reviewProblem(...args)).toBe(problem);
  });
});

async function mount(entries: Fact[], canEdit: boolean, routes: FakeRoutes = {}) {
  const onChanged = vi.fn();
  const mounted = await mountInWorkspace(
    <PageFacts page={{ id: "p-1", canEdit }} entries={entries} onChanged={onChanged} now={NOW} />,
    { members: [ME, OTHER], routes },
  );
  return { ...mounted, onChanged };
}

const type = (label: string | RegExp, value: string) =>
  fireEvent.change(screen.getByRole("textbox", { name: label }), { target: { value } });

describe("the Facts section", () => {
  it("is hidden from someone who can't edit a page with no facts", async () => {
    await mount([], false);
    expect(screen.queryByRole("region", { name: "Facts" })).toBeNull();
  });

  it("marks a due fact and sends a change as checked, with the new text", async () => {
    const { fetch, onChanged } = await mount(
      [fact({ id: "f-1", review: "due", dueAt: at(-1) }), fact({ id: "f-2", text: "Other" })],
      true,
      { "POST /api/knowledge/entries/f-1/review": { json: {} } },
    );
    expect(screen.getByText("2 kept checked · 1 due for review")).toBeTruthy();
    const due = screen.getByText("Review due yesterday");
    expect(due.title).toBe("Check it again: it may still be right");
    const row = due.closest("li")!;
    const review = within(row).getByRole("button", { name: "Review" });
    expect(review.className).toContain("pm-btn--primary");
    fireEvent.click(review);

    fireEvent.click(screen.getByRole("radio", { name: /It changed/ }));
    const send = () => screen.getByRole("button", { name: "Save and mark checked" });
    type("Evidence", "Checked the deploy calendar");
    // Unchanged text isn't an update.
    expect(send()).toHaveProperty("disabled", true);
    type("What it is now", "Prod deploys stop at 3pm on Fridays");
    await act(async () => fireEvent.click(send()));

    const sent = fetch.requests.filter((r) => r.url.endsWith("/entries/f-1/review"));
    expect(sent.map((r) => r.body)).toEqual([
      {
        action: "update",
        evidence: "Checked the deploy calendar",
        text: "Prod deploys stop at 3pm on Fridays",
      },
    ]);
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("form", { name: "Review this fact" })).toBeNull();
  });

  it("keeps the review open with the server's words when it fails", async () => {
    const { onChanged } = await mount([fact({ id: "f-1" })], true, {
      "POST /api/knowledge/entries/f-1/review": {
        status: 403,
        json: { error: "You can't review facts on this page." },
      },
    });
    fireEvent.click(screen.getByRole("button", { name: "Review" }));
    fireEvent.click(screen.getByRole("radio", { name: /No longer true/ }));
    expect(screen.getByRole("textbox", { name: "Evidence" })).toHaveProperty(
      "placeholder",
      "Why it's no longer true",
    );
    type("Evidence", "The freeze was lifted");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Remove it" })));
    expect(await screen.findByText("You can't review facts on this page.")).toBeTruthy();
    expect(screen.getByRole("form", { name: "Review this fact" })).toBeTruthy();
    expect(onChanged).not.toHaveBeenCalled();
  });

  it("lets a fact's keeper review it but only editors edit it", async () => {
    await mount(
      [fact({ id: "f-1", ownerId: ME.id }), fact({ id: "f-2", text: "Someone else's" })],
      false,
    );
    const mine = screen.getByText("You look after it").closest("li")!;
    expect(within(mine).getByRole("button", { name: "Review" })).toBeTruthy();
    expect(within(mine).queryByRole("button", { name: "Edit" })).toBeNull();
    const theirs = screen.getByText("Someone else's").closest("li")!;
    expect(within(theirs).queryByRole("button", { name: "Review" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Add a fact" })).toBeNull();
  });

  it("adds a fact kept by the viewer unless someone else or nobody is chosen", async () => {
    const { fetch, onChanged } = await mount([], true, {
      "POST /api/knowledge/pages/p-1/entries": { json: {} },
    });
    expect(screen.getByText("None yet")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Add a fact" }));
    type("Fact", "  Staging resets nightly  ");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Add it" })));
    expect(fetch.requests.filter((r) => r.method === "POST").map((r) => r.body)).toEqual([
      { text: "Staging resets nightly", ownerId: ME.id },
    ]);
    expect(onChanged).toHaveBeenCalled();
  });

  it("lists a fact's reviews with what an update replaced", async () => {
    await mount([fact({ id: "f-1" }), fact({ id: "f-2", text: "New" })], true, {
      "GET /api/knowledge/entries/f-1/reviews": {
        json: {
          reviews: [
            {
              id: "r-1",
              action: "update",
              reviewedBy: OTHER.id,
              createdAt: at(-2),
              evidence: "Release notes",
              beforeText: "Prod deploys stop at 5pm",
              afterText: "Prod deploys stop at 4pm on Fridays",
            },
          ],
        },
      },
      "GET /api/knowledge/entries/f-2/reviews": { json: { reviews: [] } },
    });
    const [first, second] = screen.getAllByRole("button", { name: "Its reviews" });
    await act(async () => fireEvent.click(first!));
    await act(async () => fireEvent.click(second!));
    const list = screen.getByRole("list", { name: "Its reviews" });
    expect(list.textContent).toContain("Updated by Tomás Ruiz");
    expect(list.textContent).toContain("Was: Prod deploys stop at 5pm");
    expect(screen.getByText("Not reviewed yet: it was checked when it was added.")).toBeTruthy();
  });
});
