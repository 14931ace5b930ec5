import { act, fireEvent, screen, within } from "@testing-library/react";
import type { Message } from "../../../lib/api/types";
import { conversation } from "../../../lib/live/testing";
import { onBus } from "../../../shell/bus";
import type { CopyText } from "../../../ui";
import { ME, ROOM, mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import { CHAT, SCOUT, messagesOf, pagedRoute } from "../past/testing";
import { useChatShare, type ChatShare } from "./useChatShare";

vi.setConfig({ testTimeout: 15_000 });
afterEach(() => restoreFetch());

const BASE = `/api/agent-chats/${CHAT.id}`;
const T0 = new Date(2026, 2, 2, 9, 0).getTime();
const toast = () => document.querySelector(".pm-toast");

function Harness({
  messages = [],
  past = null,
  onShare,
}: {
  messages?: Message[];
  past?: string | null;
  onShare: (s: ChatShare) => void;
}) {
  const share = useChatShare({ chat: CHAT, agent: SCOUT, pastConversationId: past, messages });
  onShare(share);
  return <>{share.dialog}</>;
}

async function mountShare(
  o: {
    messages?: Message[];
    past?: string | null;
    copy?: CopyText;
    rooms?: ReturnType<typeof conversation>[];
    routes?: Record<string, unknown>;
  } = {},
) {
  let share!: ChatShare;
  const m = await mountInWorkspace(
    <Harness messages={o.messages} past={o.past} onShare={(s) => (share = s)} />,
    {
      members: [ME, SCOUT],
      conversations: [...(o.rooms ?? [ROOM]), CHAT],
      copy: o.copy,
      routes: o.routes as never,
    },
  );
  return { m, share: () => share };
}

describe("copying the chat as Markdown", () => {
  it("pages back through the current conversation, writing a repeated boundary message once", async () => {
    const copied: string[] = [];
    const s = await mountShare({ copy: (text) => (copied.push(text), true) });
    const newest = messagesOf(60, T0 + 10 * 60_000);
    // The older page ends with the message the newer one began with, and holds a reset.
    const reset = {
      ...messagesOf(1, T0 + 9 * 60_000)[0]!,
      kind: "system",
      system: { event: "chat_reset" },
    };
    const older = [...messagesOf(3, T0), reset, newest[0]!];
    const asked = pagedRoute(s.m, `/api/rooms/${CHAT.id}/messages`, (before) =>
      before === null ? newest : older,
    );
    await act(() => s.share().copyMarkdown());

    expect(asked).toHaveLength(2);
    const text = copied[0]!;
    expect(text.startsWith("# Private chat with Scout (@scout)\n_Atlas · copied ")).toBe(true);
    expect(text.split(`\n${newest[0]!.body}\n`)).toHaveLength(2);
    expect(text).toContain(`${older[2]!.body}\n\n---\n_New conversation_\n`);
    expect(text.match(/^\*\*/gm)).toHaveLength(63);
    expect(toast()).toHaveTextContent("Chat copied as Markdown");
  });

  it("copies the open past conversation instead of the current one", async () => {
    const copied: string[] = [];
    const s = await mountShare({ past: "p-old", copy: (text) => (copied.push(text), true) });
    const asked = pagedRoute(s.m, `${BASE}/conversations/p-old/messages`, () => messagesOf(2, T0));
    await act(() => s.share().copyMarkdown());
    expect(asked).toHaveLength(1);
    expect(copied[0]).toMatch(/\*\*Scout\*\* · 9:01 AM\nLine \d+\n$/);
  });

  it("stops asking at 5,000 messages", async () => {
    const copied: string[] = [];
    const s = await mountShare({ copy: (text) => (copied.push(text), true) });
    let page = 0;
    const asked = pagedRoute(s.m, `/api/rooms/${CHAT.id}/messages`, () =>
      messagesOf(60, T0 - ++page * 3_600_000),
    );
    await act(() => s.share().copyMarkdown());
    expect(asked).toHaveLength(84);
    expect(copied[0]!.match(/^\*\*/gm)).toHaveLength(5_000);
  });

  it.each([
    ["the clipboard refuses", () => false],
    ["the clipboard throws", () => Promise.reject(new Error("denied"))],
  ])("says it couldn't copy when %s", async (_, copy) => {
    const s = await mountShare({ copy: copy as CopyText });
    pagedRoute(s.m, `/api/rooms/${CHAT.id}/messages`, () => messagesOf(2, T0));
    await act(() => s.share().copyMarkdown());
    expect(toast()).toHaveTextContent("Couldn't copy the chat.");
    expect(toast()).toHaveClass("pm-toast--danger");
  });

  it("toasts the server's message and copies nothing when a page fails", async () => {
    const copy = vi.fn(() => true);
    const s = await mountShare({ copy });
    pagedRoute(s.m, `/api/rooms/${CHAT.id}/messages`, () => ({
      status: 403,
      json: { error: "You can't read this chat." },
    }));
    await act(() => s.share().copyMarkdown());
    expect(copy).not.toHaveBeenCalled();
    expect(toast()).toHaveTextContent("You can't read this chat.");
  });
});

describe("sharing the last answer", () => {
  const chatLines = (): Message[] => {
    const [ask, answer, followUp] = messagesOf(3, T0);
    return [ask!, { ...answer!, body: `**Short version:** ${"a".repeat(400)}` }, followUp!];
  };

  it("finds the agent's last answer with a body, and offers sharing only agents' answers", async () => {
    const lines = chatLines();
    const empty = { ...messagesOf(2, T0 + 3_600_000)[1]!, body: "  " };
    const s = await mountShare({ messages: [...lines, empty] });
    expect(s.share().lastAnswer?.id).toBe(lines[1]!.id);
    expect(s.share().menuShare(lines[0]!)).toBeNull();
    expect(s.share().menuShare(empty)).toBeNull();
    expect(s.share().menuShare(lines[1]!)).toMatchObject({ label: "Share to a room…" });

    const none = await mountShare({ messages: [lines[0]!] });
    expect(none.share().lastAnswer).toBeNull();
  });

  it("shares it to #general first, says so and opens the room", async () => {
    const lines = chatLines();
    const rooms = [
      conversation({ id: "r-a", name: "alpha" }),
      conversation({ id: "r-1", name: "general" }),
      conversation({ id: "r-z", name: "zeta" }),
    ];
    const s = await mountShare({
      messages: lines,
      rooms,
      routes: { [`POST ${BASE}/share`]: { json: { roomId: "r-z", id: "msg-posted" } } },
    });
    act(() => s.share().shareAnswer());
    const dialog = screen.getByRole("dialog", { name: "Share Scout's answer" });
    const quote = dialog.querySelector("blockquote")!.textContent!;
    expect(quote).toBe(`Short version: ${"a".repeat(265)}…`);
    expect(within(dialog).getByRole("radio", { name: "#general" })).toBeChecked();
    expect(
      within(dialog)
        .getAllByRole("radio")
        .map((r) => r.getAttribute("value")),
    ).toEqual(["r-a", "r-1", "r-z"]);

    fireEvent.click(within(dialog).getByRole("radio", { name: "#zeta" }));
    const opened: unknown[] = [];
    const stop = onBus("pellmora:open-conversation", (d) => opened.push(d));
    await act(async () => {
      fireEvent.click(within(dialog).getByRole("button", { name: "Share in #zeta" }));
    });
    const post = s.m.fetch.requests.find((r) => r.method === "POST" && r.url.endsWith("/share"));
    expect(post?.body).toEqual({ messageId: lines[1]!.id, toRoomId: "r-z" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(toast()).toHaveTextContent("Shared in #zeta");
    fireEvent.click(within(toast() as HTMLElement).getByRole("button", { name: "Open" }));
    stop();
    expect(opened).toEqual([{ id: "r-z" }]);
  });

  it("keeps the dialog open with the server's message when sharing is refused", async () => {
    const lines = chatLines();
    const s = await mountShare({
      messages: lines,
      routes: {
        [`POST ${BASE}/share`]: { status: 403, json: { error: "You can't post in #general." } },
      },
    });
    act(() => s.share().menuShare(lines[1]!)!.onSelect());
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Share in #general" }));
    });
    expect(toast()).toHaveTextContent("You can't post in #general.");
    expect(screen.getByRole("dialog", { name: "Share Scout's answer" })).toBeVisible();
  });

  it("says so when the viewer is in no room, and can't share", async () => {
    const lines = chatLines();
    const s = await mountShare({ messages: lines, rooms: [] });
    act(() => s.share().shareAnswer());
    expect(screen.getByText("You're not in any room yet.")).toBeVisible();
    expect(screen.queryByRole("radio")).toBeNull();
    expect(screen.getByRole("button", { name: "Share" })).toBeDisabled();
  });

  it("calls an answer of an unknown author “this”", async () => {
    const [answer] = messagesOf(1, T0, { authorMemberId: "a-gone" });
    const s = await mountShare({ messages: [answer!] });
    act(() => s.share().shareAnswer(answer));
    expect(screen.getByRole("dialog", { name: "Share this answer" })).toBeVisible();
  });
});
