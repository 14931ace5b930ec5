// The Knowledge page with its parts in place: proposals decided from a target or a page,
// facts on a page, and bios read, written and edited in the reader.
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import type { FakeRoutes } from "../../lib/api/testing";
import type { LiveEvent } from "../../lib/live";
import { member } from "../../lib/live/testing";
import type { Bio, Fact, KnowledgeOverview, Proposal } from "../client";
import { openKnowledge } from "../opener";
import { KnowledgePage } from "./KnowledgePage";
import { answer, fullPage, mountKnowledge, requests, summary, unmountKnowledge } from "./testing";

afterEach(unmountKnowledge);

const index = summary({ id: "k-index", kind: "index", title: "Start here", slug: "start-here" });
const deploy = summary({ id: "k-deploy", title: "How We Deploy" });

const overview = (extra: Partial<KnowledgeOverview> = {}): KnowledgeOverview => ({
  index,
  pages: [deploy],
  proposals: [],
  needsYou: 0,
  dueForYou: 0,
  settings: { reviewDays: 90, trustedAgentIds: [] },
  ...extra,
});

const proposal = (fields: Partial<Proposal> = {}): Proposal => ({
  id: "kq-1",
  pageId: null,
  title: "Refunds",
  body: "Refunds take five days.",
  summary: "",
  current: null,
  stale: false,
  requestedBy: "m-other",
  agentId: null,
  sourceMessageId: "msg-1",
  createdAt: "2026-12-01T10:00:00Z",
  needsYou: true,
  canDecide: true,
  ...fields,
});

const bio = (fields: Partial<Bio> = {}): Bio => ({
  responsibilities: "",
  goals: "",
  more: "",
  page: null,
  canEdit: true,
  ...fields,
});

async function mount(routes: FakeRoutes = {}) {
  const mounted = mountKnowledge(
    <KnowledgePage />,
    {
      "GET /api/knowledge": { json: overview() },
      "GET /api/knowledge/pages/k-index": answer(
        fullPage({ id: "k-index", kind: "index", title: "Start here", body: "Welcome." }),
      ),
      ...routes,
    },
    [
      member({ id: "m-me", displayName: "Nelka Dev", handle: "nelka" }),
      member({ id: "m-other", displayName: "Mira Okafor", handle: "mira", title: "Billing" }),
      member({ id: "m-gone", displayName: "Bo Lind", removedAt: "2026-11-01T00:00:00Z" }),
    ],
  );
  await screen.findByRole("region", { name: "Reader" });
  return mounted;
}

const reader = () => screen.getByRole("region", { name: "Reader" });
describe("proposals in the Knowledge page", () => {
  it("opens a proposal asked for by id and, approved, shows the page it made", async () => {
    await mount({
      "GET /api/knowledge": { json: overview({ proposals: [proposal()], needsYou: 1 }) },
      "POST /api/knowledge/proposals/kq-1/approve": { json: { pageId: "k-new" } },
      "GET /api/knowledge/pages/k-new": answer(
        fullPage({ id: "k-new", title: "Refunds", body: "Refunds take five days." }),
      ),
    });
    await screen.findByText(/waiting for you/);
    openKnowledge({ proposalId: "kq-1" });
    const dialog = await screen.findByRole("dialog", { name: "New page: Refunds" });
    await userEvent.click(within(dialog).getByRole("button", { name: "Approve" }));
    expect(await screen.findByText("Approved: the page is made.")).toBeInTheDocument();
    expect(await within(reader()).findByRole("heading", { name: "Refunds" })).toBeInTheDocument();
    expect(screen.queryByRole("dialog", { name: "New page: Refunds" })).not.toBeInTheDocument();
  });

  it("shows a page's open proposals and its facts", async () => {
    const fact: Fact = {
      id: "kf-1",
      text: "Deploys stop at 4pm",
      ownerId: "m-me",
      validatedAt: "2026-12-01T10:00:00Z",
      validatedBy: "m-other",
      evidence: "Added",
      createdAt: "2026-12-01T10:00:00Z",
      context: null,
    };
    await mount({
      "GET /api/knowledge/pages/k-index": {
        json: {
          page: fullPage({ id: "k-index", kind: "index", title: "Start here", body: "Hi." }),
          entries: [fact],
          proposals: [
            proposal({
              pageId: "k-index",
              title: "Start here",
              current: { title: "Start here", body: "Hi.", version: 1 },
              sourceMessageId: null,
              requestedBy: null,
              agentId: "m-other",
            }),
          ],
        },
      },
    });
    const facts = await within(reader()).findByRole("region", { name: "Facts" });
    expect(facts).toHaveTextContent("Deploys stop at 4pm");
    expect(facts).toHaveTextContent("You look after it");
    expect(within(reader()).getByRole("list", { name: "Proposals" })).toHaveTextContent(
      "Mira Okafor proposed an edit to Start here",
    );
  });
});

describe("bios in the Knowledge page", () => {
  it("writes the viewer's first bio and then shows its sections with page links", async () => {
    let mine = bio();
    const m = await mount({
      "GET /api/knowledge/bios/m-me": () => ({ json: mine }),
      "PUT /api/knowledge/bios/m-me": (req) => {
        const body = req.body as Bio;
        mine = { ...mine, ...body, page: { id: "k-bio", version: 1, updatedAt: "2026-12-01" } };
        return { json: { page: mine.page } };
      },
      "GET /api/knowledge/pages/k-bio": answer(
        fullPage({ id: "k-bio", kind: "bio", title: "Nelka Dev" }),
      ),
    });
    openKnowledge({ memberId: "m-me" });
    expect(
      await within(reader()).findByText(
        "Tell the team (and their agents) what you look after and what you're working on.",
      ),
    ).toBeInTheDocument();
    expect(within(reader()).queryByRole("button", { name: "History" })).not.toBeInTheDocument();

    await userEvent.click(within(reader()).getByRole("button", { name: "Write your bio" }));
    fireEvent.change(within(reader()).getByRole("textbox", { name: /Responsibilities/ }), {
      target: { value: "Releases, see [[how we deploy]]" },
    });
    await userEvent.click(within(reader()).getByRole("button", { name: "Save" }));

    const section = await within(reader()).findByRole("region", { name: "Responsibilities" });
    expect(within(section).getByRole("link", { name: "how we deploy" })).toHaveAttribute(
      "href",
      "#kb:how-we-deploy",
    );
    expect(within(reader()).queryByRole("region", { name: "Current goals" })).toBeNull();
    const [put] = requests(m, "PUT", "/api/knowledge/bios/m-me");
    expect(put!.body).toEqual({
      responsibilities: "Releases, see [[how we deploy]]",
      goals: "",
      more: "",
    });
    expect(within(reader()).getByRole("button", { name: "History" })).toBeInTheDocument();
  });

  it("edits someone's bio from the version it was opened at", async () => {
    let version = 3;
    const m = await mount({
      "GET /api/knowledge/bios/m-other": () => ({
        json: bio({
          goals: "New plans",
          page: { id: "k-mira", version, updatedAt: "2026-12-01T10:00:00Z" },
        }),
      }),
      "GET /api/knowledge/pages/k-mira": answer(
        fullPage({ id: "k-mira", kind: "bio", title: "Mira Okafor" }),
      ),
      "PUT /api/knowledge/bios/m-other": { json: { page: { id: "k-mira", version: 4 } } },
    });
    openKnowledge({ memberId: "m-other" });
    expect(await within(reader()).findByText("@mira · Billing", { exact: false })).toBeVisible();
    await userEvent.click(within(reader()).getByRole("button", { name: "Edit" }));
    // Someone else saves meanwhile; the edit stays based on what it began from.
    version = 4;
    m.push({ type: "knowledge.changed", pageId: "k-mira" } as LiveEvent);
    await waitFor(() => expect(requests(m, "GET", "/api/knowledge/bios/m-other")).toHaveLength(2));
    await userEvent.click(within(reader()).getByRole("button", { name: "Save" }));
    // Saved: the editor closes and the bio shows again.
    expect(await within(reader()).findByRole("button", { name: "Edit" })).toBeInTheDocument();
    expect(requests(m, "PUT", "/api/knowledge/bios/m-other")[0]!.body).toMatchObject({
      goals: "New plans",
      baseVersion: 3,
    });
  });

  it.each([
    ["someone's empty bio", "m-other", bio({ canEdit: false }), "Mira hasn't written a bio yet."],
    [
      "someone who left",
      "m-gone",
      bio({ canEdit: false }),
      "This person isn't in the workspace any more.",
    ],
  ])("reads %s without a way to write it", async (_name, memberId, answered, text) => {
    await mount({ [`GET /api/knowledge/bios/${memberId}`]: { json: answered } });
    openKnowledge({ memberId });
    expect(await within(reader()).findByText(text)).toBeInTheDocument();
    expect(within(reader()).queryByRole("button", { name: /Write|Edit/ })).toBeNull();
  });
});
