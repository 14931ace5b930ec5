import { act, fireEvent, render, screen } from "@testing-library/react";
import { conversation, member } from "../../lib/live/testing";
import type { Conversation, LiveEvent, Member } from "../../lib/live";
import { ClipboardProvider, ToastProvider } from "../../ui";
import type { ThreadPreview } from "./client";
import { ShareThreadDialog } from "./ShareThreadDialog";

const live = vi.hoisted(() => ({ current: {} as unknown }));
const opened = vi.hoisted(() => [] as string[]);
vi.mock("../../lib/live", async (original) => ({
  ...(await original<typeof import("../../lib/live")>()),
  useWorkspace: () => live.current,
}));
vi.mock("../../desktop", async (original) => ({
  ...(await original<typeof import("../../desktop")>()),
  openLink: (address: string) => opened.push(address),
}));

const NOW = new Date(2026, 5, 1, 10, 0);
const members = new Map<string, Member>([
  ["m-me", member({ id: "m-me", displayName: "Ada Quist" })],
  ["m-tom", member({ id: "m-tom", displayName: "Tomás Berg" })],
]);

const preview: ThreadPreview = {
  title: "Thread in #plans",
  private: true,
  messages: [
    {
      id: "root",
      author: "Tomás Berg",
      createdAt: NOW.toISOString(),
      body: "Read [the plan](https://example.com/plan) <form action='/x'><button>Send</button></form><script>alert(1)</script>",
      poll: { options: ["Tuesday", "Friday"] },
      files: [
        { id: "f1", name: "plan.pdf", size: 2048 },
        { id: "f2", name: "notes.txt", size: 10 },
      ],
    },
    { id: "last", author: "Ada Quist", createdAt: NOW.toISOString(), body: "**Agreed**" },
  ],
  omitted: 2,
  lastMessageId: "last",
};

const madeLink = {
  id: "l1",
  kind: "thread",
  status: "active",
  url: "https://team.example.com/api/public/tok",
  createdBy: "m-me",
  messageCount: 2,
  fileCount: 1,
  views: 0,
  expiresAt: new Date(2026, 5, 8, 23, 59).toISOString(),
  canManage: true,
};

function setup(
  opts: { room?: Conversation; publicLinks?: boolean; copy?: boolean; open?: boolean } = {},
) {
  const room = opts.room ?? conversation({ id: "r-plans", name: "plans", private: true });
  const calls: { method: string; path: string; body?: unknown }[] = [];
  let links: unknown[] = [];
  const listeners = new Set<(e: LiveEvent) => void>();
  const call = vi.fn(async (method: string, path: string, body?: unknown) => {
    calls.push({ method, path, body });
    if (path.endsWith("/share/preview")) return { ...preview, private: !opts.open };
    if (method === "GET" && path.endsWith("/public-links")) return { links };
    if (method === "POST" && path.endsWith("/public-links")) {
      links = [madeLink];
      return madeLink;
    }
    throw new Error(`unexpected ${method} ${path}`);
  });
  live.current = {
    api: { call },
    me: members.get("m-me"),
    state: { conversations: new Map([[room.id, room]]), archived: new Map(), members },
    capabilities: { publicLinks: opts.publicLinks ?? true },
    displayName: (id: string) => members.get(id)?.displayName ?? "Removed member",
    conversationTitle: (c: Conversation) => c.name ?? "",
    dmOthers: () => [members.get("m-tom")!],
    onWorkspaceEvent: (l: (e: LiveEvent) => void) => {
      listeners.add(l);
      return () => listeners.delete(l);
    },
  };
  const onClose = vi.fn();
  render(
    <ToastProvider>
      <ClipboardProvider copy={() => opts.copy ?? true}>
        <ShareThreadDialog rootId="root" roomId={room.id} onClose={onClose} now={() => NOW} />
      </ClipboardProvider>
    </ToastProvider>,
  );
  const emit = (e: LiveEvent) => act(async () => listeners.forEach((l) => l(e)));
  return { calls, emit, onClose };
}

const makeButton = () => screen.getByRole("button", { name: "Make the link" });

afterEach(() => {
  opened.length = 0;
});

// Rendering the dialogs is slow on a busy machine.
vi.setConfig({ testTimeout: 15_000 });

describe("sharing a thread publicly", () => {
  it("previews the thread through the one renderer: no forms or scripts, links routed", async () => {
    setup();
    expect(screen.getByText("Preparing the preview…")).toBeInTheDocument();
    await screen.findByText("Thread in #plans");
    const dialog = screen.getByRole("dialog", { name: "Share this thread publicly" });
    expect(dialog.querySelector("form, script")).toBeNull();
    expect(dialog.querySelector("strong")).toHaveTextContent("Tomás Berg");
    fireEvent.click(screen.getByRole("link", { name: "the plan" }));
    expect(opened).toEqual(["https://example.com/plan"]);
    expect(screen.getByText("• Tuesday")).toBeInTheDocument();
    expect(screen.getByText("2 system lines and cards left out.")).toBeInTheDocument();
    expect(screen.getByText("Files aren't included unless you tick them.")).toBeInTheDocument();
    expect(screen.getByText("Stops working at the end of Monday, 8 June 2026")).toBeInTheDocument();
  });

  it("needs the private confirmation, then posts the ticked files, the last message and the expiry", async () => {
    const { calls } = setup();
    await screen.findByText("Thread in #plans");
    expect(screen.getByText("This thread is from #plans, a private room")).toBeInTheDocument();
    fireEvent.click(screen.getByLabelText("plan.pdf · 2 KB"));
    expect(
      screen.getByText("1 of 2 files included. People can open and save them."),
    ).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "30 days" }));
    expect(makeButton()).toBeDisabled();
    fireEvent.click(screen.getByLabelText("I understand: make it public anyway."));
    expect(makeButton()).toBeEnabled();
    await act(async () => fireEvent.click(makeButton()));
    expect(calls.find((c) => c.method === "POST")).toEqual({
      method: "POST",
      path: "/api/messages/root/public-links",
      body: {
        expiresAt: new Date(2026, 6, 1, 23, 59).toISOString(),
        fileIds: ["f1"],
        lastMessageId: "last",
        confirmPrivate: true,
      },
    });
    expect(
      screen.getByText("Anyone with this link can see it until Monday, 8 June 2026."),
    ).toBeInTheDocument();
    expect(screen.getByRole("textbox", { name: "Link" })).toHaveValue(madeLink.url);
    expect(screen.getByRole("region", { name: "Links to this thread" })).toHaveTextContent(
      "Made by you",
    );
  });

  it.each([
    [true, "Link copied"],
    [false, "Couldn't copy the link"],
  ])("copying the made link (clipboard works: %s) says %s", async (works, text) => {
    setup({ room: conversation({ id: "r-open", name: "open" }), copy: works, open: true });
    await screen.findByText("Thread in #plans");
    await act(async () => fireEvent.click(makeButton()));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy" })));
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it("asks no confirmation in a public room and sends none", async () => {
    const { calls } = setup({ room: conversation({ id: "r-open", name: "open" }), open: true });
    await screen.findByText("Thread in #plans");
    expect(screen.queryByText(/I understand/)).toBeNull();
    await act(async () => fireEvent.click(makeButton()));
    const body = calls.find((c) => c.method === "POST")?.body as Record<string, unknown>;
    expect(body).not.toHaveProperty("confirmPrivate");
    expect(body.fileIds).toEqual([]);
  });

  it("reloads its links on links.changed for this thread only", async () => {
    const { calls, emit } = setup();
    await screen.findByText("Thread in #plans");
    const lists = () => calls.filter((c) => c.method === "GET" && c.path.endsWith("/public-links"));
    expect(lists()).toHaveLength(1);
    await emit({ type: "links.changed", fileId: null, messageId: "other-root" });
    await emit({ type: "links.changed", fileId: "file-9" });
    expect(lists()).toHaveLength(1);
    await emit({ type: "links.changed", fileId: null, messageId: "root" });
    expect(lists()).toHaveLength(2);
  });

  it("says so when public links are off, and asks nothing", () => {
    const { calls } = setup({ publicLinks: false });
    expect(
      screen.getByText(
        "Public links are off in this workspace. A workspace owner can turn them on in Settings → Workspace → Public links.",
      ),
    ).toBeInTheDocument();
    expect(calls).toEqual([]);
  });
});
