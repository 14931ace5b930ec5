import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { member } from "../../lib/live/testing";
import type { MessageRecord } from "../../messages/types";
import { ToastProvider } from "../../ui";
import { makeApp } from "../testing";
import type { AppCard, MoveCard } from "../types";
import { AppMessageCard, CANT_OPEN } from "./AppMessageCard";
import { moveText } from "./logic";

const live = vi.hoisted(() => ({ apps: null as unknown, viewer: "m1" }));
vi.mock("../../lib/live", async (original) => {
  const members = new Map(
    [
      { id: "m1", displayName: "Mira Okafor" },
      { id: "m2", displayName: "Tom Berg" },
      { id: "a1", kind: "agent" as const, displayName: "Scout", handle: "scout" },
    ].map((m) => [m.id, member(m)]),
  );
  return {
    ...(await original<typeof import("../../lib/live")>()),
    useLive: <T,>(select: (s: { members: typeof members }) => T) => select({ members }),
    useLiveWorkspace: () => ({ viewer: { memberId: live.viewer } }),
  };
});
vi.mock("../provider", () => ({ useAppsMaybe: () => live.apps }));

const opened: unknown[] = [];
window.addEventListener("pellmora:open-app", (e) => opened.push((e as CustomEvent).detail));

function message(app: AppCard): MessageRecord {
  return {
    id: "msg1",
    roomId: "r1",
    parentId: null,
    kind: "message",
    authorMemberId: "a1",
    body: "",
    createdAt: "2026-12-01T10:00:00Z",
    app,
  } as unknown as MessageRecord;
}

const request: AppCard = {
  card: "publish_request",
  status: "open",
  appId: "app-1",
  appName: "Launch tracker",
  appIcon: "rocket",
  versionId: "v2",
  number: null,
  note: "Adds a **burndown** chart\n+ field `points` on task",
  externalHosts: ["api.example.com"],
  requestId: "q1",
};

function withApps(canManage: boolean | null) {
  const decide = vi.fn(async () => ({}));
  const decideMove = vi.fn(async () => ({}));
  const refresh = vi.fn(async () => {});
  const app = canManage === null ? undefined : makeApp({ canManage });
  live.apps = { api: { decide, decideMove }, refresh, loaded: true, app: () => app };
  return { decide, decideMove, refresh };
}

const show = (card: AppCard) =>
  render(
    <ToastProvider>
      <AppMessageCard message={message(card)} />
    </ToastProvider>,
  );

describe("a publish request card", () => {
  beforeEach(() => {
    opened.length = 0;
    live.viewer = "m1";
  });

  it("lets a manager publish with a standing permission for the agent", async () => {
    const { decide, refresh } = withApps(true);
    show(request);
    expect(screen.getByText("Scout asks to publish a new version")).toBeInTheDocument();
    expect(screen.getByText("Waiting")).toBeInTheDocument();
    expect(screen.getByText("burndown").tagName).toBe("STRONG");
    expect(screen.getByText("+ field `points` on task")).toBeInTheDocument();
    expect(screen.getByText(/Its code mentions api\.example\.com\./)).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Next time" }));
    fireEvent.click(screen.getByRole("option", { name: "Let Scout publish for 24 hours" }));
    fireEvent.click(screen.getByRole("button", { name: "Publish" }));
    await waitFor(() => expect(decide).toHaveBeenCalledWith("q1", "publish", "24h"));
    expect(await screen.findByText("Launch tracker is published")).toBeInTheDocument();
    expect(refresh).toHaveBeenCalled();
  });

  it("declines without a standing, and keeps the card when the server refuses", async () => {
    const { decide } = withApps(true);
    decide.mockRejectedValueOnce(new Error("That request was replaced."));
    show(request);
    fireEvent.click(screen.getByRole("button", { name: "Decline" }));
    expect(await screen.findByText("That request was replaced.")).toBeInTheDocument();
    expect(decide).toHaveBeenCalledWith("q1", "decline", null);
    expect(screen.getByRole("button", { name: "Decline" })).toBeEnabled();
  });

  it("offers others only the preview of the waiting version", () => {
    withApps(false);
    show(request);
    expect(screen.queryByRole("button", { name: "Publish" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Next time" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Preview" }));
    expect(opened).toEqual([{ appId: "app-1", versionId: "v2" }]);
  });

  it("tells someone outside the app they can't open it, with no actions", () => {
    withApps(null);
    show(request);
    expect(screen.getByText(CANT_OPEN)).toBeInTheDocument();
    expect(screen.queryByRole("button")).toBeNull();
  });

  it.each([
    [
      { status: "published", number: 3, decidedBy: "m2" },
      "Published as v3",
      "Published by Tom Berg",
    ],
    [{ status: "declined", decidedBy: "m1" }, "Declined", "Declined by Mira Okafor"],
    [{ status: "withdrawn" }, "Replaced", null],
  ])("reads a decided request %j", (fields, status, decided) => {
    withApps(true);
    show({ ...request, ...fields });
    expect(screen.getByText(status)).toBeInTheDocument();
    if (decided) expect(screen.getByText(decided)).toBeInTheDocument();
    expect(screen.queryByText(/Its code mentions/)).toBeNull();
    expect(screen.queryByRole("button", { name: "Publish" })).toBeNull();
  });
});

describe("published and preview cards", () => {
  it("opens the release, beside the chat too, and names another approver", () => {
    opened.length = 0;
    withApps(false);
    show({ ...request, card: "published", status: "published", number: 4, decidedBy: "m2" });
    expect(screen.getByText("v4 is live")).toBeInTheDocument();
    expect(screen.getByText("Approved by Tom Berg")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Beside the chat" }));
    fireEvent.click(screen.getByRole("button", { name: "Open" }));
    expect(opened).toEqual([
      { appId: "app-1", panel: true, from: { roomId: "r1" } },
      { appId: "app-1", from: { roomId: "r1" } },
    ]);
  });

  it("opens the draft from a preview card", () => {
    opened.length = 0;
    withApps(false);
    show({ ...request, card: "preview", status: "open" });
    fireEvent.click(screen.getByRole("button", { name: "Open the preview" }));
    expect(opened).toEqual([{ appId: "app-1", draft: true, from: { roomId: "r1" } }]);
  });
});

describe("move and archive requests", () => {
  const move: MoveCard = {
    kind: "move",
    status: "open",
    requesterId: "m1",
    requestId: "mv1",
    fromLabel: "#launch",
    toLabel: "#ops",
    people: 5,
    lose: 2,
    records: 12,
    why: "Ops runs the launch now",
  };

  it("lets the requester confirm the move", async () => {
    const { decideMove } = withApps(true);
    show({ appId: "app-1", appName: "Launch tracker", appIcon: "rocket", move });
    expect(screen.getByText("Scout asks to move it")).toBeInTheDocument();
    expect(screen.getByText("Waiting for you")).toBeInTheDocument();
    expect(screen.getByText("“Ops runs the launch now”")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Move" }));
    await waitFor(() => expect(decideMove).toHaveBeenCalledWith("mv1", "confirm"));
    expect(await screen.findByText("Launch tracker moved to #ops")).toBeInTheDocument();
  });

  it("shows others whom it waits for, without actions", () => {
    live.viewer = "m2";
    withApps(true);
    show({ appId: "app-1", appName: "Launch tracker", appIcon: "rocket", move });
    expect(screen.getByText("Waiting for Mira")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Move" })).toBeNull();
  });

  it.each([
    [
      move,
      "Move Launch tracker from #launch to #ops? Everyone in #ops (5 people) will be able to open it and see its data (12 records). 2 people who can open it now won't.",
    ],
    [
      { ...move, people: 1, lose: 0, records: 0 },
      "Move Launch tracker from #launch to #ops? Everyone in #ops (1 person) will be able to open it and see it.",
    ],
    [{ ...move, status: "cancelled" }, "Not moved: it stays in #launch."],
    [
      { ...move, status: "withdrawn" },
      "Not moved: a newer request, or a move from its Settings, took its place.",
    ],
    [
      { ...move, kind: "archive" as const, people: 1 },
      "Archive Launch tracker? It's live, so the 1 person who can open it won't any more. Nothing is deleted: a person restores it from its Settings.",
    ],
    [{ ...move, kind: "archive" as const, status: "cancelled" }, "Not archived."],
  ])("words %j", (m, text) => {
    expect(moveText(m, "Launch tracker")).toBe(text);
  });
});
