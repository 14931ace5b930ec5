import { act, fireEvent, render, screen } from "@testing-library/react";
import { ClipboardProvider, ToastProvider } from "../../ui";
import type { PublicLink } from "./client";
import { LinkRow, linkMeta, linkTitle, statusLabel } from "./LinkRow";

const NOW = new Date(2026, 5, 1, 10, 0);
const names: Record<string, string> = { me: "Ada Quist", tom: "Tomás Berg", scout: "Scout" };
const nameOf = (id: string | null | undefined) => (id && names[id]) || "Removed member";

const base: PublicLink = {
  id: "l1",
  kind: "file",
  status: "active",
  version: 2,
  views: 4,
  allowDownload: false,
  expiresAt: new Date(2026, 5, 7, 10, 0).toISOString(),
  createdBy: "tom",
  url: "https://team.example.com/p/tok",
  canManage: true,
};

describe("link rows", () => {
  it.each([
    [
      "a request",
      { status: "pending", requestedByAgent: "scout" },
      "Scout asks to share it",
      "Waiting",
      "Version 2 · downloads off",
    ],
    [
      "made by someone",
      {},
      "Made by Tomás",
      "Public",
      "Version 2 · downloads off · 4 views · Expires in 6 days",
    ],
    [
      "made by me",
      { createdBy: "me", allowDownload: true, views: 1 },
      "Made by you",
      "Public",
      "Version 2 · downloads on · 1 view · Expires in 6 days",
    ],
    [
      "paused",
      { paused: true },
      "Made by Tomás",
      "Paused",
      "Version 2 · downloads off · 4 views · Expires in 6 days",
    ],
    [
      "no maker",
      { createdBy: null, status: "expired" },
      "Public link",
      "Expired",
      "Version 2 · downloads off · 4 views",
    ],
    [
      "revoked",
      { status: "revoked", revokedAt: new Date(2026, 4, 3).toISOString() },
      "Made by Tomás",
      "Revoked",
      "Version 2 · downloads off · 4 views · revoked 3 May 2026",
    ],
    [
      "declined",
      { status: "declined", requestedByAgent: "scout" },
      "Made by Tomás",
      "Declined",
      "Version 2 · downloads off · 4 views",
    ],
    [
      "a thread",
      { kind: "thread", messageCount: 1, fileCount: 2 },
      "Made by Tomás",
      "Public",
      "1 message, 2 files · 4 views · Expires in 6 days",
    ],
  ] as const)("%s", (_, fields, title, status, meta) => {
    const link = { ...base, ...fields } as PublicLink;
    expect(linkTitle(link, { viewerId: "me", nameOf })).toBe(title);
    expect(statusLabel(link)).toBe(status);
    expect(linkMeta(link, NOW)).toBe(meta);
  });

  it("finds the asking agent whether the request names it or flags it", () => {
    const flagged = { ...base, status: "pending", requestedByAgent: true, createdBy: "scout" };
    expect(linkTitle(flagged as unknown as PublicLink, { viewerId: "me", nameOf })).toBe(
      "Scout asks to share it",
    );
  });

  it("takes the link's name in the settings list", () => {
    expect(
      linkTitle({ ...base, name: "plan.pdf" }, { viewerId: "me", nameOf, showName: true }),
    ).toBe("plan.pdf");
  });

  function renderRow(link: PublicLink, onReview?: (l: PublicLink) => void) {
    const client = {
      revoke: vi.fn(async () => ({ ...link, status: "revoked" as const, url: null })),
      regenerate: vi.fn(async () => ({ ...link, url: "https://team.example.com/p/new" })),
      decline: vi.fn(async () => ({ ...link, status: "declined" as const })),
    };
    const onChanged = vi.fn();
    render(
      <ToastProvider>
        <ClipboardProvider copy={() => true}>
          <LinkRow
            link={link}
            client={client}
            viewerId="me"
            nameOf={nameOf}
            now={() => NOW}
            onChanged={onChanged}
            onReview={onReview}
          />
        </ClipboardProvider>
      </ToastProvider>,
    );
    return { client, onChanged };
  }

  it.each([
    ["New address", "The old address stops working", "regenerate", "New address made"],
    ["Revoke", "Revoke for everyone", "revoke", "Link revoked"],
  ] as const)(
    "%s asks once more, then tells the server and says so",
    async (label, confirm, op, toast) => {
      const { client, onChanged } = renderRow(base);
      fireEvent.click(screen.getByRole("button", { name: label }));
      expect(client[op]).not.toHaveBeenCalled();
      await act(async () => fireEvent.click(screen.getByRole("button", { name: confirm })));
      expect(client[op]).toHaveBeenCalledWith("l1");
      expect(onChanged).toHaveBeenCalledTimes(1);
      expect(screen.getByText(toast)).toBeInTheDocument();
    },
  );

  it("offers Review and Decline on a request the viewer decides, and nothing to manage", async () => {
    const request = {
      ...base,
      status: "pending",
      requestedByAgent: "scout",
      canDecide: true,
      url: null,
    } as PublicLink;
    const onReview = vi.fn();
    const { client } = renderRow(request, onReview);
    expect(screen.queryByRole("button", { name: "Revoke" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Copy link" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Review" }));
    expect(onReview).toHaveBeenCalledWith(request);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Decline" })));
    expect(client.decline).toHaveBeenCalledWith("l1");
    expect(screen.getByText("Declined")).toBeInTheDocument();
  });

  it("explains a paused link and a snapshot of a deleted file", () => {
    renderRow({ ...base, paused: true, sourceDeleted: true });
    expect(
      screen.getByText(
        "Public links are off in this workspace, so it's paused. It works again if they're turned back on.",
      ),
    ).toBeInTheDocument();
    expect(
      screen.getByText(
        "The file was deleted. This snapshot still works until it's revoked or expires.",
      ),
    ).toBeInTheDocument();
  });
});
