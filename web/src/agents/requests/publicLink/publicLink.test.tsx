import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import type { PublicLink } from "../../../files/links";
import { ShareFileDialog } from "../../../files/lazy";
import { NOW, Providers, fakeWorkspace, systemMessage, tomas } from "../capability/testing";
import { PublicLinkRequestCard } from "./PublicLinkRequestCard";
import { decisionLine, requestMeta } from "./texts";

const live = vi.hoisted(() => ({ workspace: {} as unknown }));
vi.mock("../../../lib/live", async (original) => ({
  ...(await original<typeof import("../../../lib/live")>()),
  useWorkspace: () => live.workspace,
}));

const LINK = "/api/public-links/l-1";

// The dialog is a chunk of its own; fetched first, it opens in the click's render.
beforeAll(async () => {
  await ShareFileDialog.preload();
});

function link(fields: Partial<PublicLink> & Record<string, unknown> = {}): PublicLink {
  return {
    id: "l-1",
    kind: "file",
    name: "plan.pdf",
    fileId: "f-1",
    status: "pending",
    version: 2,
    allowDownload: false,
    createdBy: "a-scout",
    requestedByAgent: true as unknown as string,
    requestedDays: null,
    requestReason: "So the customer can read it without an account.",
    canDecide: true,
    ...fields,
  };
}

const inAWeek = new Date(2026, 5, 17, 23, 59).toISOString();

async function show(answer: PublicLink | Error, opts: Parameters<typeof fakeWorkspace>[0] = {}) {
  cleanup();
  const ws = fakeWorkspace(opts);
  ws.answer("GET", LINK, answer);
  live.workspace = ws.value;
  const msg = systemMessage(
    "public_link_request",
    { linkId: "l-1", linkStatus: "pending" },
    "Scout asks to share plan.pdf publicly.",
  );
  const view = render(
    <Providers>
      <PublicLinkRequestCard message={msg} />
    </Providers>,
  );
  await act(async () => {});
  /** The server moved the message to `linkStatus`: the card loads the link again. */
  const moved = async (linkStatus: string) => {
    view.rerender(
      <Providers>
        <PublicLinkRequestCard message={{ ...msg, system: { ...msg.system, linkStatus } }} />
      </Providers>,
    );
    await act(async () => {});
  };
  return Object.assign(ws, { moved });
}

const click = (name: string) =>
  act(async () => fireEvent.click(screen.getByRole("button", { name })));

describe("what a public link request reads", () => {
  it("names the version, and while pending the asked days and downloads", () => {
    expect(requestMeta(link())).toBe("Version 2 · for 7 days · downloads off");
    expect(requestMeta(link({ requestedDays: 1, allowDownload: true }), 1536)).toBe(
      "Version 2 · 1.5 KB · for 1 day · downloads on",
    );
    expect(requestMeta(link({ status: "active", requestedDays: 30 }))).toBe("Version 2");
  });

  it.each([
    [
      { status: "active", decidedBy: "m-mira", expiresAt: inAWeek },
      "Approved by you · Expires in 7 days",
    ],
    [
      { status: "active", paused: true, approvedBy: "m-tomas" },
      "Approved by Tomás · public links are off",
    ],
    [{ status: "active", expiresAt: inAWeek }, "Approved by someone · Expires in 7 days"],
    [{ status: "declined", decidedBy: "m-tomas" }, "Declined by Tomás"],
    [{ status: "declined" }, "Nobody answered, so it lapsed"],
    [{ status: "revoked", revokedBy: "m-gone" }, "Revoked by someone"],
    [{ status: "expired" }, "The link expired"],
    [{ status: "pending" }, null],
  ] as const)("settled as %j reads %j", (fields, line) => {
    const who = (id: string) => ({ "m-mira": "you", "m-tomas": "Tomás" })[id] ?? null;
    expect(decisionLine(link(fields as Partial<PublicLink>), who, NOW)).toBe(line);
  });
});

describe("the public link request card", () => {
  beforeEach(() => vi.useFakeTimers({ now: NOW, toFake: ["Date"] }));
  afterEach(() => vi.useRealTimers());

  it("shows the message body when the request can't be loaded", async () => {
    await show(new Error("Not found"));
    expect(screen.getByText("Scout asks to share plan.pdf publicly.")).toBeInTheDocument();
    expect(screen.queryByRole("article")).toBeNull();
  });

  it("opens the link dialog prefilled from the request, and shows the made link", async () => {
    const ws = await show(link({ requestedDays: 30, allowDownload: true }));
    const card = screen.getByRole("article");
    expect(card).toHaveTextContent("Scout asks to share a file publicly");
    expect(card).toHaveTextContent("plan.pdf");
    expect(card).toHaveTextContent("Version 2 · for 30 days · downloads on");
    expect(card).toHaveTextContent("“So the customer can read it without an account.”");

    ws.answer("GET", "/api/files/f-1/info", {
      file: { id: "f-1", name: "plan.pdf", roomId: "r-general", version: 2, size: 2048 },
    });
    await click("Review and approve");
    const dialog = screen.getByRole("dialog", { name: "Approve Scout's request" });
    expect(within(dialog).getByRole("switch", { name: "Allow downloads" })).toBeChecked();
    const made = link({
      status: "active",
      decidedBy: "m-mira",
      expiresAt: new Date(2026, 6, 10, 23, 59).toISOString(),
      url: "https://team.example.com/api/public/tok",
      canDecide: false,
    });
    ws.answer("POST", "/api/public-links/l-1/approve", made);
    await act(async () =>
      fireEvent.click(within(dialog).getByRole("button", { name: "Approve and make the link" })),
    );
    expect(ws.calls.at(-1)?.body).toEqual({
      expiresAt: new Date(2026, 6, 10, 23, 59).toISOString(),
      allowDownload: true,
    });
    await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "Done" })));
    expect(card).toHaveTextContent("Approved by you · Expires in 30 days");
    expect(card).toHaveTextContent("https://team.example.com/api/public/tok");
    await click("Copy");
    expect(screen.getByRole("status")).toHaveTextContent("Link copied");
  });

  it("declines, and names the viewer as the one who did", async () => {
    const ws = await show(link());
    ws.answer(
      "POST",
      "/api/public-links/l-1/decline",
      link({ status: "declined", canDecide: false }),
    );
    await click("Decline");
    expect(ws.calls.at(-1)).toEqual({
      method: "POST",
      path: "/api/public-links/l-1/decline",
      body: {},
    });
    expect(screen.getByRole("article")).toHaveTextContent("Declined by you");
    expect(screen.queryByRole("button", { name: "Decline" })).toBeNull();

    // The status change loads the link again; the server's copy doesn't name who declined.
    ws.answer("GET", LINK, link({ status: "declined", canDecide: false }));
    await ws.moved("declined");
    expect(ws.calls.filter((c) => c.method === "GET")).toHaveLength(2);
    expect(screen.getByRole("article")).toHaveTextContent("Declined by you");
  });

  it("tells a file that is gone, and keeps the card", async () => {
    const ws = await show(link());
    ws.answer("GET", "/api/files/f-1/info", new Error("No such file."));
    await click("Review and approve");
    expect(screen.getByRole("alert")).toHaveTextContent("No such file.");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByRole("button", { name: "Review and approve" })).toBeEnabled();
  });

  it("tells someone who can't decide that nothing is public yet", async () => {
    await show(link({ canDecide: false }), { me: tomas });
    expect(
      screen.getByText(
        "Waiting for the person who shared the file to approve. Nothing is public yet.",
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole("button")).toBeNull();
  });
});
