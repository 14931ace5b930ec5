import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { FakeRoutes } from "../../lib/api/testing";
import { ClipboardProvider } from "../../ui";
import type { KnowledgeOverview } from "../client";
import { openKnowledge, takeKnowledgeTarget } from "../opener";
import { COPY_FAILED } from "../page/EditPage";
import { onOpenProposal } from "../proposalOpen";
import { KnowledgeView } from "./KnowledgeView";
import { answer, fullPage, mountKnowledge, requests, summary, unmountKnowledge } from "./testing";

afterEach(unmountKnowledge);

// The editor's chunk is large: fetched before the tests, so a busy machine's transform of it
// doesn't outlast the first edit's wait.
beforeAll(async () => {
  await import("../editor/PageEditor");
});

const TABLE = "| a | b |\n| --- | --- |";

const index = summary({ id: "k-index", kind: "index", title: "Start here", slug: "start-here" });
const deploy = summary({
  id: "k-deploy",
  title: "How We Deploy",
  excerpt: "Ship on Tuesdays.",
  roomId: "r-1",
  tags: ["ops", "release", "infra", "fourth"],
  dueEntries: 2,
  pendingProposals: 1,
});
const runbook = summary({ id: "k-runbook", title: "Runbook 10" });
const runbook9 = summary({ id: "k-runbook9", title: "runbook 9" });
const bio = summary({ id: "k-bio", kind: "bio", title: "Nelka Dev", memberId: "m-me" });

const overview = (extra: Partial<KnowledgeOverview> = {}): KnowledgeOverview => ({
  index,
  pages: [runbook, deploy, runbook9, bio],
  proposals: [],
  needsYou: 2,
  dueForYou: 0,
  settings: { reviewDays: 90, trustedAgentIds: [] },
  ...extra,
});

function mount(routes: FakeRoutes = {}, ui: ReactNode = <KnowledgeView />) {
  return mountKnowledge(ui, {
    "GET /api/knowledge": { json: overview() },
    "GET /api/knowledge/pages/k-index": answer(
      fullPage({
        id: "k-index",
        kind: "index",
        title: "Start here",
        body: "See [[how we deploy]].",
      }),
    ),
    ...routes,
  });
}

const reader = () => screen.getByRole("region", { name: "Reader" });
/** A row of the list, not a card of the start page. */
const row = async (name: RegExp) =>
  (await screen.findAllByRole("button", { name })).find((b) => b.className === "pm-kb-row")!;
describe("the Knowledge list", () => {
  it("counts pages and bios in the header, opens the start page, and sorts pages by title", async () => {
    mount();
    expect(await screen.findByText("3 pages · 1 bio · 2 waiting for you")).toBeInTheDocument();
    expect(
      await within(reader()).findByRole("heading", { name: "Start here" }),
    ).toBeInTheDocument();
    const rows = screen
      .getAllByRole("button")
      .filter((b) => b.className === "pm-kb-row")
      .map((b) => b.textContent);
    expect(rows.slice(0, 4)).toEqual([
      "Start here",
      "How We DeployShip on Tuesdays.2 duegeneral#ops#release#infra",
      "runbook 9",
      "Runbook 10",
    ]);
    expect(screen.getAllByTitle("A proposed edit waits for approval")).toHaveLength(1);
  });

  it("shows the due pages under Review due, and people with their bios under People", async () => {
    mount();
    await screen.findByText(/3 pages/);
    await userEvent.click(screen.getByRole("button", { name: /Review due/ }));
    expect(screen.getByRole("heading", { name: "Facts due for review" })).toBeInTheDocument();
    const rows = screen.getAllByRole("button").filter((b) => b.className === "pm-kb-row");
    expect(rows.map((b) => b.textContent)).toEqual([
      "How We DeployShip on Tuesdays.2 duegeneral#ops#release#infra",
    ]);

    await userEvent.click(screen.getByRole("button", { name: "People" }));
    const people = screen.getAllByRole("button").filter((b) => b.className === "pm-kb-row");
    expect(people.map((b) => b.textContent)).toEqual([
      "Mira OkaforNo bio yet",
      "Nelka Dev (you)No bio yet",
    ]);
  });

  it("shows search results with the matched words marked, and clears with Escape", async () => {
    mount({
      "GET /api/knowledge/search?q=tuesday&limit=20": {
        json: { results: [{ page: deploy, snippet: "Ship on «Tuesday»s." }] },
      },
      "GET /api/knowledge/search?q=nothing&limit=20": { json: { results: [] } },
    });
    await screen.findByText(/3 pages/);
    const field = screen.getByRole("searchbox", { name: "Search pages, bios and facts" });
    await userEvent.type(field, "tuesday");
    expect(await screen.findByRole("heading", { name: "Results" })).toBeInTheDocument();
    const mark = await screen.findByText("Tuesday");
    expect(mark.tagName).toBe("MARK");
    expect(screen.queryByRole("button", { name: "All" })).toBeNull();

    await userEvent.clear(field);
    await userEvent.type(field, "nothing");
    expect(await screen.findByText("Nothing matches “nothing”.")).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(field).toHaveValue("");
    expect(screen.getByRole("button", { name: "All" })).toBeInTheDocument();
  });

  it("words a failed overview in the header and the reader", async () => {
    mount({ "GET /api/knowledge": { status: 500, json: { error: "Knowledge is resting." } } });
    expect(await screen.findByRole("alert")).toHaveTextContent("Knowledge is resting.");
    expect(within(reader()).getByText("Knowledge is resting.")).toBeInTheDocument();
  });
});

describe("open targets", () => {
  it("opens the page of a target set before the view, and takes it only once", async () => {
    openKnowledge({ pageId: "k-runbook" }, window, () => 5);
    const m = mount({
      "GET /api/knowledge/pages/k-runbook": answer(
        fullPage({ id: "k-runbook", title: "Runbook 10", body: "Steps." }),
      ),
    });
    expect(await screen.findByText("Steps.")).toBeInTheDocument();
    expect(takeKnowledgeTarget()).toBeNull();
    expect(requests(m, "GET", "/api/knowledge/pages/k-index")).toHaveLength(0);
  });

  it("resolves a slug target among known pages and fills the search from a query", async () => {
    mount({
      "GET /api/knowledge/pages/k-deploy": answer(
        fullPage({ id: "k-deploy", title: "How We Deploy", body: "Tuesdays." }),
      ),
      "GET /api/knowledge/search?q=ops&limit=20": { json: { results: [] } },
    });
    await screen.findByText(/3 pages/);
    openKnowledge({ slug: "how-we-deploy" });
    expect(await within(reader()).findByText("Tuesdays.")).toBeInTheDocument();
    openKnowledge({ query: "ops" });
    const field = screen.getByRole("searchbox", { name: "Search pages, bios and facts" });
    await waitFor(() => expect(field).toHaveValue("ops"));
    expect(field).toHaveFocus();
  });

  it("refreshes the overview for a proposal target and opens it only when it is there", async () => {
    const opened = vi.fn();
    const stop = onOpenProposal(opened);
    let loads = 0;
    const m = mount({
      "GET /api/knowledge": () => {
        loads++;
        const proposal = { id: "kp-1", pageId: null, title: "X", body: "", createdAt: "" };
        return { json: overview({ proposals: loads > 1 ? [proposal] : [] }) };
      },
    });
    await screen.findByText(/3 pages/);
    openKnowledge({ proposalId: "kp-9" });
    await waitFor(() => expect(requests(m, "GET", "/api/knowledge")).toHaveLength(2));
    openKnowledge({ proposalId: "kp-1" });
    await waitFor(() => expect(opened).toHaveBeenCalledWith("kp-1"));
    expect(opened).toHaveBeenCalledTimes(1);
    stop();
  });
});

describe("a page", () => {
  const deployPage = fullPage({
    id: "k-deploy",
    title: "How We Deploy",
    body: `Ship on Tuesdays.\n\n${TABLE}`,
    version: 4,
  });

  async function editDeploy(routes: FakeRoutes, copy = vi.fn(async () => true)) {
    const m = mount(
      { "GET /api/knowledge/pages/k-deploy": answer(deployPage), ...routes },
      <ClipboardProvider copy={copy}>
        <KnowledgeView />
      </ClipboardProvider>,
    );
    await userEvent.click(await row(/How We Deploy/));
    await userEvent.click(await within(reader()).findByRole("button", { name: "Edit" }));
    const text = await screen.findByRole("textbox", { name: "Page text, in Markdown" });
    expect(
      screen.getByText("Saving makes version 5. Earlier ones stay in History."),
    ).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Save" })).toBeDisabled();
    fireEvent.change(text, { target: { value: "My own text." } });
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    return { m, copy };
  }

  it("saves against the version editing began from and shows the new one", async () => {
    let now = deployPage;
    const { m } = await editDeploy({
      "GET /api/knowledge/pages/k-deploy": () => answer(now),
      "PATCH /api/knowledge/pages/k-deploy": () => {
        now = { ...deployPage, body: "My own text.", version: 5 };
        return { json: { page: now } };
      },
    });
    expect(await within(reader()).findByText("My own text.")).toBeInTheDocument();
    expect(requests(m, "PATCH", "/api/knowledge/pages/k-deploy")[0]!.body).toEqual({
      tags: [],
      body: "My own text.",
      baseVersion: 4,
    });
  });

  it("keeps the text on a conflict, copies it, and reloads on request", async () => {
    const conflict = "Someone saved this page while you were editing (now version 5).";
    const { m, copy } = await editDeploy({
      "PATCH /api/knowledge/pages/k-deploy": { status: 409, json: { error: conflict } },
    });
    expect(await screen.findByText(conflict)).toBeInTheDocument();
    expect(screen.getByRole("textbox", { name: "Page text, in Markdown" })).toHaveValue(
      "My own text.",
    );
    await userEvent.click(screen.getByRole("button", { name: "Copy my text" }));
    expect(copy).toHaveBeenCalledWith("My own text.");

    copy.mockResolvedValueOnce(false);
    await userEvent.click(screen.getByRole("button", { name: "Copy my text" }));
    expect(await screen.findByText(COPY_FAILED)).toBeInTheDocument();

    const before = requests(m, "GET", "/api/knowledge/pages/k-deploy").length;
    await userEvent.click(screen.getByRole("button", { name: "Reload the page" }));
    expect(screen.queryByRole("textbox", { name: "Page text, in Markdown" })).toBeNull();
    await waitFor(() =>
      expect(requests(m, "GET", "/api/knowledge/pages/k-deploy").length).toBe(before + 1),
    );
  });

  it("turns another failed save into a danger toast and keeps the form", async () => {
    await editDeploy({
      "PATCH /api/knowledge/pages/k-deploy": {
        status: 400,
        json: { error: "That page is too long." },
      },
    });
    expect(await screen.findByText("That page is too long.")).toBeInTheDocument();
    expect(screen.queryByText("Copy my text")).toBeNull();
    expect(screen.getByRole("textbox", { name: "Page text, in Markdown" })).toHaveValue(
      "My own text.",
    );
  });

  it("shows what a version changed and restores an older one", async () => {
    const m = mount({
      "GET /api/knowledge/pages/k-deploy": answer({ ...deployPage, version: 3 }),
      "GET /api/knowledge/pages/k-deploy/history": {
        json: {
          revisions: [
            {
              version: 3,
              via: "restore",
              restoredVersion: 1,
              editedBy: "m-other",
              createdAt: "2026-12-02T10:00:00Z",
            },
            {
              version: 2,
              via: "edit",
              editedBy: "m-me",
              createdAt: "2026-12-01T11:00:00Z",
              note: "Tidied",
            },
            { version: 1, via: "create", editedBy: "m-me", createdAt: "2026-12-01T10:00:00Z" },
          ],
        },
      },
      "GET /api/knowledge/pages/k-deploy/history/3": {
        json: { title: "How We Deploy", body: "a\nb" },
      },
      "GET /api/knowledge/pages/k-deploy/history/2": { json: { title: "Deploys", body: "a\nc" } },
      "GET /api/knowledge/pages/k-deploy/history/1": {
        json: { title: "How We Deploy", body: "a\nb" },
      },
      "POST /api/knowledge/pages/k-deploy/restore": { json: {} },
    });
    await userEvent.click(await row(/How We Deploy/));
    await userEvent.click(await within(reader()).findByRole("button", { name: "History" }));
    const dialog = await screen.findByRole("dialog", { name: "History of How We Deploy" });
    const versions = within(dialog).getByRole("list", { name: "Versions" });
    expect(
      within(versions)
        .getAllByRole("button")
        .map((b) => b.textContent?.split("·")[0]),
    ).toEqual(["v3nowRestored v1 ", "v2Edited ", "v1Created "]);
    expect(
      await within(dialog).findByText("Renamed from “Deploys” to “How We Deploy”."),
    ).toBeInTheDocument();
    expect(within(dialog).queryByRole("button", { name: /^Restore v/ })).toBeNull();

    await userEvent.click(within(versions).getByRole("button", { name: /^v1/ }));
    expect(await within(dialog).findByText("The first version.")).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole("button", { name: "Restore v1" }));
    expect(await screen.findByText("Version 1 is back, as version 4.")).toBeInTheDocument();
    expect(requests(m, "POST", "/api/knowledge/pages/k-deploy/restore")[0]!.body).toEqual({
      version: 1,
    });
  });

  it("opens a linked page, and offers a page no one has written as a new page", async () => {
    const m = mount({
      "GET /api/knowledge/pages/k-index": answer(
        fullPage({
          id: "k-index",
          kind: "index",
          title: "Start here",
          body: "[[How we deploy]] then [[Incident review]]",
        }),
      ),
      "GET /api/knowledge/pages/k-deploy": answer(deployPage),
      "POST /api/knowledge/pages": {
        json: { page: { ...deployPage, id: "k-new", title: "Incident review", body: "" } },
      },
      "GET /api/knowledge/pages/k-new": answer(fullPage({ id: "k-new", title: "Incident review" })),
    });
    await userEvent.click(await screen.findByRole("link", { name: "Incident review" }));
    const dialog = await screen.findByRole("dialog", { name: "New page" });
    expect(within(dialog).getByRole("textbox", { name: "Title" })).toHaveValue("Incident review");
    await userEvent.type(
      within(dialog).getByRole("textbox", { name: /^Tags/ }),
      "#Ops, On boarding, ops",
    );
    await userEvent.click(within(dialog).getByRole("button", { name: "Create and write it" }));
    expect(
      await screen.findByRole("form", { name: "Editing Incident review" }),
    ).toBeInTheDocument();
    expect(requests(m, "POST", "/api/knowledge/pages")[0]!.body).toEqual({
      title: "Incident review",
      roomId: null,
      tags: ["ops", "on-boarding"],
      editPolicy: "members",
    });

    await userEvent.click(await row(/Start here/));
    await userEvent.click(await within(reader()).findByRole("link", { name: "How we deploy" }));
    expect(
      await within(reader()).findByRole("heading", { name: "How We Deploy" }),
    ).toBeInTheDocument();
  });

  it("sends only the changed settings, and deleting returns to the start page", async () => {
    const m = mount({
      "GET /api/knowledge/pages/k-deploy": answer({ ...deployPage, roomId: "r-1" }),
      "PUT /api/knowledge/pages/k-deploy/settings": { json: {} },
      "DELETE /api/knowledge/pages/k-deploy": { json: {} },
    });
    await userEvent.click(await row(/How We Deploy/));
    await userEvent.click(await within(reader()).findByRole("button", { name: "Page settings" }));
    const dialog = await screen.findByRole("dialog", { name: "Page settings" });
    expect(dialog).toHaveTextContent(
      "Page “how-we-deploy”: agents and [[links]] can name it by this.",
    );
    expect(within(dialog).getByRole("button", { name: "Save" })).toBeDisabled();
    await userEvent.click(
      within(dialog).getByRole("radio", { name: /Only you and workspace owners/ }),
    );
    await userEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() =>
      expect(requests(m, "PUT", "/api/knowledge/pages/k-deploy/settings")[0]?.body).toEqual({
        editPolicy: "owners",
      }),
    );
    expect(screen.queryByRole("dialog", { name: "Page settings" })).toBeNull();

    await userEvent.click(within(reader()).getByRole("button", { name: "Page settings" }));
    const again = await screen.findByRole("dialog", { name: "Page settings" });
    await userEvent.click(within(again).getByRole("button", { name: "Delete page" }));
    await userEvent.click(within(again).getByRole("button", { name: "Delete it and its history" }));
    expect(await screen.findByText("Deleted How We Deploy.")).toBeInTheDocument();
    expect(requests(m, "DELETE", "/api/knowledge/pages/k-deploy")).toHaveLength(1);
    expect(
      await within(reader()).findByRole("heading", { name: "Start here" }),
    ).toBeInTheDocument();
  });

  it("says so when the page is gone", async () => {
    mount({ "GET /api/knowledge/pages/k-index": { status: 404, json: { error: "Not found." } } });
    expect(
      await screen.findByText("This page was deleted, or isn't one you can see any more."),
    ).toBeInTheDocument();
  });
});
