import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { conversation, member, message } from "../../lib/live/testing";
import { requestEdit } from "../editRequests";
import type { MessageSlots } from "../slots";
import type { MessageRecord } from "../types";
import { MessageItem } from "./MessageItem";
import { MessageRow, type MessageRowProps } from "./MessageRow";
import { RowStates, RowStatesProvider } from "./rowState";
import { renderInWorkspace, viewer, type MountedWorkspace, type WorkspaceFixture } from "./testing";

// Sibling areas stand in as markers, so these tests see where the row places them and what it
// hands over.
vi.mock("../actions", () => ({
  HoverActions: ({ onEdit }: { onEdit?: () => void }) =>
    onEdit ? (
      <button type="button" onClick={onEdit}>
        Edit message
      </button>
    ) : (
      <span data-testid="hover-actions" />
    ),
}));
vi.mock("../links", () => ({
  LinkPreviews: ({ canRemove }: { canRemove: boolean }) => (
    <div data-testid="zone">{`previews${canRemove ? " (removable)" : ""}`}</div>
  ),
}));
vi.mock("../blocks", () => ({ BlocksView: () => <div data-testid="zone">blocks</div> }));
vi.mock("../polls", () => ({ PollView: () => <div>poll view</div> }));
vi.mock("../reactions", () => ({ ReactionBar: () => null }));
vi.mock("../relay", () => ({ RelayNotes: () => null }));
const opened: string[] = [];
vi.mock("../../desktop", () => ({ openLink: (address: string) => opened.push(address) }));

const rina = member({ id: "m-rina", handle: "rina", displayName: "Rina Solberg" });
const scout = member({
  id: "a-scout",
  kind: "agent",
  handle: "scout",
  displayName: "Scout",
  agent: { ownerMemberId: "m-rina", shareMode: "everyone", runtime: "codex" },
});
const room = conversation({ id: "r-1", name: "general" });
const MEMBERS = [viewer, rina, scout];

let mounted: MountedWorkspace | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
  opened.length = 0;
});

const msg = (fields: Partial<MessageRecord> = {}): MessageRecord => ({
  ...message({ roomId: "r-1", authorMemberId: "m-rina", body: "Hello there" }),
  createdAt: "2025-05-01T18:05:00Z",
  ...fields,
});

function props(m: MessageRecord, extra: Partial<MessageRowProps> = {}): MessageRowProps {
  return {
    message: m,
    conversation: room,
    inRoom: true,
    grouped: false,
    flash: false,
    threadOpen: false,
    unread: false,
    arrived: false,
    ...extra,
  };
}

async function show(ui: ReactNode, fixture: WorkspaceFixture = {}) {
  mounted = renderInWorkspace(ui, { members: MEMBERS, ...fixture });
  await waitFor(() => expect(document.querySelector(".pm-msg, .pm-sysmsg")).not.toBeNull());
}

const article = (m: MessageRecord) => document.getElementById(`message-${m.id}`)!;

/** A row as a list holds it: its element comes and goes, what the user did stays above it. */
function inList(states: RowStates, row: MessageRecord, shown: boolean) {
  return (
    <RowStatesProvider value={states}>{shown && <MessageRow {...props(row)} />}</RowStatesProvider>
  );
}

describe("author and head", () => {
  it.each([
    {
      name: "an agent",
      fields: { authorMemberId: "a-scout" },
      texts: ["Scout", "Agent"],
      titles: {},
      rowClass: "pm-msg--agent",
    },
    {
      name: "a relay",
      fields: { authorMemberId: null, bot: { id: "b-1", name: "Deploys", kind: "custom" } },
      texts: ["Deploys", "relay"],
      titles: {},
    },
    {
      name: "a former member",
      fields: {
        authorMemberId: "m-left",
        formerAuthor: { handle: "ola", displayName: "Ola Berg" },
      },
      texts: ["Ola Berg"],
      titles: {
        "former member": "They aren't in this workspace. Their name stays on what they wrote.",
      },
    },
    {
      name: "a stand-in",
      fields: { authorMemberId: "a-scout", standIn: { forMemberId: "m-rina", kind: "reply" } },
      texts: [
        "Rina Solberg",
        "Rina's stand-in replied while they're away.",
        "Message Rina directly",
      ],
      titles: { "Stand-in for Rina": "Rina is away. Their stand-in replied for them." },
    },
    {
      name: "someone no longer known",
      fields: { authorMemberId: "m-left" },
      texts: ["Removed member"],
      titles: {},
    },
    {
      name: "an observer's note",
      fields: { observerNote: true },
      texts: ["Rina's note", "watching"],
      titles: {},
      rowClass: "pm-msg--note",
    },
    {
      name: "a slash command, an outside tool and an agent posting for someone",
      fields: {
        authorMemberId: "a-scout",
        command: { name: "standup" },
        via: "Zapier",
        postedFor: { requesterId: "m-rina", fromLabel: "#design" },
      },
      texts: [],
      titles: {
        "/standup": "Posted with /standup",
        "via Zapier": "Sent from Zapier, through the Pellmora API",
        "for Rina · from #design": "Posted for Rina · from #design, when they asked",
      },
    },
  ])("$name", async ({ fields, texts, titles, rowClass }) => {
    const m = msg(fields as Partial<MessageRecord>);
    await show(<MessageRow {...props(m)} />);
    const row = article(m);
    for (const text of texts) expect(within(row).getByText(text)).toBeInTheDocument();
    for (const [text, title] of Object.entries(titles)) {
      expect(within(row).getByText(text)).toHaveAttribute("title", title);
    }
    if (rowClass) expect(row).toHaveClass(rowClass);
    expect(within(row).getByText("2:05 PM")).toBeInTheDocument();
  });

  it("makes people's portrait and name profile buttons, and relays clickable only with relay-dms", async () => {
    const person = msg();
    const relay = msg({ authorMemberId: null, bot: { id: "b-1", name: "Deploys" } });
    await show(
      <>
        <MessageRow {...props(person)} />
        <MessageRow {...props(relay)} />
      </>,
    );
    const buttons = within(article(person)).getAllByRole("button", {
      name: "Rina Solberg's profile",
    });
    expect(buttons).toHaveLength(2);
    for (const b of buttons) expect(b).toHaveAttribute("data-profile-handle", "rina");
    expect(article(relay).querySelector("[data-relay-id]")).toBeNull();
    mounted!.unmount();
    mounted!.fetch.restore();

    await show(<MessageRow {...props(relay)} />, { features: ["relay-dms"] });
    expect(article(relay).querySelectorAll('[data-relay-id="b-1"]')).toHaveLength(2);
  });

  it("a grouped row shows only the clock time, and its edited mark after the body", async () => {
    const m = msg({ editedAt: "2025-05-01T18:30:00Z" });
    await show(<MessageRow {...props(m, { grouped: true })} />);
    const row = article(m);
    expect(row).toHaveClass("pm-msg--grouped");
    expect(within(row).queryByText("Rina Solberg")).toBeNull();
    expect(within(row).getByText("2:05 PM")).toHaveAttribute(
      "title",
      expect.stringContaining("at 2:05 PM"),
    );
    const edited = within(row).getByText("edited");
    expect(edited).toHaveAttribute("title", expect.stringMatching(/^Edited May 1/));
    expect(edited.closest(".pm-msg__body")).not.toBeNull();
  });

  it("an agent's grouped row is not marked as an agent's", async () => {
    const m = msg({ authorMemberId: "a-scout" });
    await show(<MessageRow {...props(m, { grouped: true })} />);
    expect(article(m)).not.toHaveClass("pm-msg--agent");
  });

  it("the ask line names the agent, the origin and the status", async () => {
    const open = msg({
      ask: {
        targetAgentId: "a-scout",
        status: "open",
        origin: { label: "#design", roomId: "r-2" },
      },
    });
    const refused = msg({ ask: { targetAgentId: "a-gone", status: "refused" } });
    await show(
      <>
        <MessageRow {...props(open)} />
        <MessageRow {...props(refused)} />
      </>,
    );
    expect(article(open).querySelector(".pm-msg__ask")).toHaveTextContent(
      "Question for @scout · #design · Waiting for an answer",
    );
    expect(within(article(open)).getByRole("button", { name: "#design" })).toBeInTheDocument();
    expect(article(refused).querySelector(".pm-msg__ask")).toHaveTextContent(
      "Question for an agent · Not asked",
    );
  });
});

describe("content", () => {
  it("a deleted message shows only its tombstone", async () => {
    const m = msg({
      deleted: true,
      body: "secret",
      attachments: [{ id: "f", name: "a.pdf" }],
      replyCount: 2,
    });
    await show(<MessageRow {...props(m)} />);
    const row = article(m);
    expect(within(row).getByText("Message deleted")).toBeInTheDocument();
    expect(row).not.toHaveTextContent("secret");
    expect(within(row).queryByText("a.pdf")).toBeNull();
    // Replies stay reachable from a deleted root.
    expect(
      within(row).getByRole("button", { name: /^Open thread, 2 replies/ }),
    ).toBeInTheDocument();
  });

  it("special contents come from their slot, or one line naming them", async () => {
    const huddle = msg({ huddle: { id: "h-1" }, body: "raw huddle body" });
    const app = msg({ app: { appName: "Board" }, body: "raw app body" });
    const poll = msg({ poll: { question: "Lunch?", options: [] }, body: "Lunch?" });
    const slots: MessageSlots = { special: { app: (m) => <p>{`App view of ${m.id}`}</p> } };
    await show(
      <>
        <MessageRow {...props(huddle)} />
        <MessageRow {...props(app)} />
        <MessageRow {...props(poll)} />
      </>,
      { slots },
    );
    expect(within(article(huddle)).getByText("A huddle")).toBeInTheDocument();
    expect(article(huddle)).not.toHaveTextContent("raw huddle body");
    expect(within(article(app)).getByText(`App view of ${app.id}`)).toBeInTheDocument();
    expect(within(article(poll)).getByText("poll view")).toBeInTheDocument();
    expect(article(poll).querySelector(".pm-md")).toBeNull();
  });

  it("renders the body as Markdown and hands its links to the system opener", async () => {
    const m = msg({ body: "See **the plan** at example.dev/plan." });
    await show(<MessageRow {...props(m)} />);
    expect(within(article(m)).getByText("the plan").tagName).toBe("STRONG");
    await userEvent.click(within(article(m)).getByRole("link", { name: "example.dev/plan" }));
    expect(opened).toEqual(["https://example.dev/plan"]);
  });

  it("renders the body again when a mentioned member joins the workspace", async () => {
    const m = msg({ body: "Ask @tomas about it" });
    await show(<MessageRow {...props(m)} />);
    expect(article(m).querySelector(".pm-mention")).toBeNull();
    mounted!.push({
      type: "member.updated",
      member: member({ id: "m-tomas", handle: "tomas", displayName: "Tomás Ruiz" }),
    });
    expect(article(m).querySelector(".pm-mention")).toHaveTextContent("@Tomás Ruiz");
  });

  describe("folding", () => {
    // A body's text at `height` px; the fold box shows no more of it than its cap.
    let height = 0;
    const observed: { report: ResizeObserverCallback; target: Element }[] = [];
    const reported = (target: Element) => {
      const cap = (target as HTMLElement).style.maxHeight;
      return target.classList.contains("pm-msg__foldbox") && cap
        ? Math.min(height, parseFloat(cap))
        : height;
    };
    const resize = () =>
      act(() => {
        for (const { report, target } of observed) {
          const blockSize = reported(target);
          const entry = { target, borderBoxSize: [{ blockSize, inlineSize: 600 }] };
          report([entry as unknown as ResizeObserverEntry], {} as ResizeObserver);
        }
      });
    beforeEach(() => {
      height = 0;
      observed.length = 0;
      vi.stubGlobal(
        "ResizeObserver",
        class {
          constructor(private report: ResizeObserverCallback) {}
          observe(target: Element) {
            observed.push({ report: this.report, target });
          }
          unobserve() {}
          disconnect() {}
        },
      );
    });
    afterEach(() => {
      vi.unstubAllGlobals();
    });

    it("folds a body taller than 520 px to 380 px, stays folded, and unfolds it", async () => {
      height = 521;
      const m = msg();
      await show(<MessageRow {...props(m)} />);
      resize();
      const box = article(m).querySelector<HTMLElement>(".pm-msg__foldbox")!;
      expect(box.style.maxHeight).toBe("380px");
      // Measured again while folded: the cap doesn't count as the body's height.
      resize();
      expect(box.style.maxHeight).toBe("380px");
      await userEvent.click(screen.getByRole("button", { name: "Read more" }));
      expect(box.style.maxHeight).toBe("");
      await userEvent.click(screen.getByRole("button", { name: "Show less" }));
      expect(box.style.maxHeight).toBe("380px");
    });

    it("keeps an unfolded body open when its row is drawn again", async () => {
      height = 900;
      const m = msg();
      const states = new RowStates();
      await show(inList(states, m, true));
      resize();
      await userEvent.click(screen.getByRole("button", { name: "Read more" }));
      mounted!.rerender(inList(states, m, false));
      expect(document.querySelector(".pm-msg")).toBeNull();
      observed.length = 0;
      mounted!.rerender(inList(states, m, true));
      resize();
      expect(article(m).querySelector<HTMLElement>(".pm-msg__foldbox")!.style.maxHeight).toBe("");
      expect(screen.getByRole("button", { name: "Show less" })).toBeInTheDocument();
    });

    it("leaves a 520 px body alone, and re-measures when it grows", async () => {
      height = 520;
      const m = msg();
      await show(<MessageRow {...props(m)} />);
      resize();
      expect(screen.queryByRole("button", { name: "Read more" })).toBeNull();
      height = 900;
      resize();
      expect(screen.getByRole("button", { name: "Read more" })).toBeInTheDocument();
    });
  });
});

describe("attachments zone", () => {
  const files = [
    { id: "doc", name: "plan.pdf", contentType: "application/pdf", size: 2048, url: "/files/doc" },
    { id: "pic", name: "shot.png", contentType: "image/png", size: 10, url: "/files/pic" },
    { id: "md", name: "notes.md", contentType: "text/markdown", size: 10, url: "/files/md" },
    {
      id: "clip",
      name: "clip.webm",
      contentType: "video/webm",
      clip: { kind: "screen" },
      url: "/c",
    },
    { id: "bad", name: "broken.jpg", contentType: "image/jpeg", url: "/files/bad" },
  ];

  it("lays out the sent-from line, previews, blocks and files in order", async () => {
    const copy = msg({
      authorMemberId: "m-me",
      body: "Look at example.com",
      savedFrom: { roomId: "r-1", messageId: "orig", roomName: "general", authorName: "Rina" },
      attachments: [files[0]!],
      filesRemoved: 2,
    });
    const jumps: unknown[] = [];
    const onJump = (e: Event) => jumps.push((e as CustomEvent).detail);
    window.addEventListener("pellmora:jump", onJump);
    await show(<MessageRow {...props(copy)} />);
    const zone = article(copy).querySelector<HTMLElement>(".pm-msg__attachments")!;
    const sentFrom = within(zone).getByRole("button", { name: "Sent from #general · Rina" });
    expect(sentFrom).toHaveAttribute("title", "Open the original");
    expect(within(zone).getByTestId("zone")).toHaveTextContent("previews (removable)");
    const removed = within(zone).getAllByText("File removed");
    expect(removed).toHaveLength(2);
    expect(removed[0]).toHaveAttribute("title", "Someone deleted this file");
    expect(zone.textContent).toMatch(/^Sent from.*previews.*plan\.pdf.*File removed/);
    await userEvent.click(sentFrom);
    window.removeEventListener("pellmora:jump", onJump);
    expect(jumps).toEqual([{ roomId: "r-1", messageId: "orig", parentId: null }]);
  });

  it("can't jump to a conversation that is gone, and shows blocks instead of previews", async () => {
    const copy = msg({
      body: "example.com",
      savedFrom: { roomId: "r-gone", messageId: "orig", roomName: null },
      blocks: [{ type: "section" }],
    });
    await show(<MessageRow {...props(copy)} />);
    const sentFrom = within(article(copy)).getByRole("button", {
      name: "Sent from a conversation",
    });
    expect(sentFrom).toBeDisabled();
    expect(sentFrom).toHaveAttribute("title", "You can't open that conversation any more");
    expect(within(article(copy)).getByTestId("zone")).toHaveTextContent("blocks");
  });

  it("orders the files, turns a broken thumbnail into a chip, and opens through the viewer", async () => {
    const m = msg({ attachments: files });
    const openFile = vi.fn();
    const slots: MessageSlots = {
      clipPlayer: (f) => <p>{`player for ${f.name}`}</p>,
      inlinePreview: (f) => (f.id === "md" ? <p>preview of notes</p> : undefined),
      openFile,
    };
    await show(<MessageRow {...props(m)} />, { slots });
    const block = article(m).querySelector<HTMLElement>(".pm-files")!;
    expect(block.textContent).toMatch(/player for clip\.webm.*preview of notes.*plan\.pdf/);
    const images = block.querySelectorAll("img");
    expect([...images].map((img) => img.getAttribute("alt"))).toEqual(["shot.png", "broken.jpg"]);
    expect(images[0]).toHaveAttribute("loading", "lazy");

    act(() => images[1]!.dispatchEvent(new Event("error")));
    expect(within(block).getByText("broken.jpg")).toBeInTheDocument();
    expect(within(block).getByText("JPG")).toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "Open shot.png" }));
    const [file, list] = openFile.mock.calls[0]!;
    expect(file.id).toBe("pic");
    expect(list.map((f: { id: string }) => f.id)).toEqual(["pic", "bad", "md", "doc"]);
  });

  it("without a file viewer, opens the file's address with the system opener", async () => {
    const m = msg({ attachments: [files[0]!] });
    await show(<MessageRow {...props(m)} />);
    await userEvent.click(screen.getByRole("button", { name: /^plan\.pdf/ }));
    await userEvent.click(screen.getByRole("button", { name: "Download plan.pdf" }));
    expect(opened).toEqual([
      "https://team.example.com/files/doc",
      "https://team.example.com/files/doc",
    ]);
    expect(screen.getByText("PDF · 2 KB")).toBeInTheDocument();
  });

  it("shows no link previews for a relay's message", async () => {
    const m = msg({ authorMemberId: null, bot: { id: "b", name: "CI" }, body: "example.com" });
    await show(<MessageRow {...props(m)} />);
    expect(screen.queryByTestId("zone")).toBeNull();
  });
});

describe("thread link, classes and focus", () => {
  it("offers the thread in a room's stream only", async () => {
    const m = msg({ replyCount: 1, replyAuthorIds: ["a-scout"] });
    await show(
      <>
        <MessageRow {...props(m, { threadOpen: true })} />
        <MessageRow {...props({ ...m, id: "in-thread" }, { inRoom: false })} />
      </>,
    );
    const link = within(article(m)).getByRole("button", { name: /^Open thread, 1 reply/ });
    expect(link).toHaveTextContent("Thread open");
    expect(article(m)).toHaveClass("pm-msg--thread-open");
    expect(document.querySelectorAll(".pm-msg__thread")).toHaveLength(1);
  });

  it("marks unread, arrived and flashing rows", async () => {
    const m = msg();
    await show(<MessageRow {...props(m, { unread: true, arrived: true, flash: true })} />);
    const row = article(m);
    expect(row).toHaveClass("pm-msg", "ws-message-new", "ws-message-arrived", "pm-msg--flash");
    expect(row).toHaveAttribute("data-unread-message", m.id);
  });

  it("keeps data-keys from keyboard focus until focus leaves the row", async () => {
    const m = msg();
    await show(
      <>
        <MessageRow {...props(m)} />
        <button type="button">after</button>
      </>,
    );
    const row = article(m);
    await userEvent.click(row);
    expect(row).not.toHaveAttribute("data-keys");
    (document.activeElement as HTMLElement).blur();

    await userEvent.tab();
    while (!row.contains(document.activeElement)) await userEvent.tab();
    expect(row).toHaveAttribute("data-keys");
    await userEvent.tab();
    expect(row.contains(document.activeElement)).toBe(true);
    expect(row).toHaveAttribute("data-keys");
    // Another window taking focus leaves the mark on.
    const hasFocus = vi.spyOn(document, "hasFocus").mockReturnValue(false);
    fireEvent.blur(document.activeElement!, { relatedTarget: null });
    hasFocus.mockRestore();
    expect(row).toHaveAttribute("data-keys");
    while (row.contains(document.activeElement)) await userEvent.tab();
    expect(row).not.toHaveAttribute("data-keys");
  });

  it("renders system messages through the same item", async () => {
    const sys = msg({ kind: "system", system: { event: "person_joined", actorId: "m-rina" } });
    await show(<MessageItem {...props(sys)} />);
    expect(article(sys)).toHaveTextContent("Rina joined");
  });
});

describe("inline edit", () => {
  const EDIT = ["message-edit"];
  const patchRoute = (reply: { status?: number; json?: unknown }) => ({
    [`PATCH /api/messages/${"m-edit"}`]: reply,
  });
  const editable = () => msg({ id: "m-edit", authorMemberId: "m-me", body: "Hello there  " });
  const patches = () => mounted!.fetch.requests.filter((r) => r.method === "PATCH");

  it("is offered only for the viewer's own editable messages", async () => {
    const others = msg();
    const own = editable();
    await show(
      <>
        <MessageRow {...props(others)} />
        <MessageRow {...props(own)} />
      </>,
      { features: EDIT },
    );
    expect(within(article(others)).queryByRole("button", { name: "Edit message" })).toBeNull();
    expect(within(article(own)).getByRole("button", { name: "Edit message" })).toBeInTheDocument();
  });

  it("keeps a half-typed edit, and the text it started from, when its row is drawn again", async () => {
    const m = editable();
    const states = new RowStates();
    await show(inList(states, m, true), {
      features: EDIT,
      routes: patchRoute({ json: { ...m, body: "x" } }),
    });
    await userEvent.click(screen.getByRole("button", { name: "Edit message" }));
    await userEvent.type(screen.getByRole("textbox", { name: "Edit message" }), " again");
    mounted!.rerender(inList(states, m, false));
    expect(screen.queryByRole("textbox")).toBeNull();
    mounted!.rerender(inList(states, m, true));
    const area = screen.getByRole("textbox", { name: "Edit message" });
    expect(area).toHaveValue("Hello there   again");

    // Typed back to the start: still nothing to save.
    await userEvent.clear(area);
    await userEvent.type(area, "Hello there");
    mounted!.rerender(inList(states, m, false));
    mounted!.rerender(inList(states, m, true));
    await userEvent.type(screen.getByRole("textbox", { name: "Edit message" }), "{Enter}");
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(patches()).toEqual([]);
    // Closed stays closed.
    mounted!.rerender(inList(states, m, false));
    mounted!.rerender(inList(states, m, true));
    expect(screen.queryByRole("textbox")).toBeNull();
  });

  it("closes without a request when the text is unchanged", async () => {
    const m = editable();
    await show(<MessageRow {...props(m)} />, { features: EDIT });
    await userEvent.click(screen.getByRole("button", { name: "Edit message" }));
    const area = screen.getByRole("textbox", { name: "Edit message" });
    expect(area).toHaveAttribute("placeholder", "Edit message");
    expect(article(m)).toHaveClass("pm-msg--editing");
    expect(article(m)).not.toHaveAttribute("tabindex");
    await userEvent.clear(area);
    await userEvent.type(area, "  Hello there{Enter}");
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(patches()).toEqual([]);
  });

  it("saves a change, and keeps the editor open with the server's message on failure", async () => {
    const m = editable();
    await show(<MessageRow {...props(m)} />, {
      features: EDIT,
      routes: patchRoute({ status: 403, json: { error: "You can't edit that any more." } }),
    });
    await userEvent.click(screen.getByRole("button", { name: "Edit message" }));
    const area = screen.getByRole("textbox", { name: "Edit message" });
    await userEvent.type(area, " again{Enter}");
    expect(await screen.findByRole("alert")).toHaveTextContent("You can't edit that any more.");
    expect(screen.getByRole("textbox", { name: "Edit message" })).toHaveValue(
      "Hello there   again",
    );
    expect(patches()[0]?.body).toEqual({ body: "Hello there   again" });

    mounted!.fetch.routes[`PATCH /api/messages/m-edit`] = { json: { ...m, body: "x" } };
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(screen.queryByRole("textbox")).toBeNull());
    expect(patches()).toHaveLength(2);
  });

  it("Escape cancels, and an edit request opens the editor of that message only", async () => {
    const m = editable();
    const other = { ...editable(), id: "m-other-own" };
    await show(
      <>
        <MessageRow {...props(m)} />
        <MessageRow {...props(other)} />
      </>,
      { features: EDIT },
    );
    act(() => requestEdit("m-edit"));
    const area = within(article(m)).getByRole("textbox", { name: "Edit message" });
    expect(within(article(other)).queryByRole("textbox")).toBeNull();
    await userEvent.type(area, "{Escape}");
    expect(screen.queryByRole("textbox")).toBeNull();
  });

  it("ignores edit requests for a message it may not edit", async () => {
    const m = editable();
    await show(<MessageRow {...props(m)} />);
    act(() => requestEdit("m-edit"));
    expect(screen.queryByRole("textbox")).toBeNull();
  });

  it("hands the editor slot its start, placeholder and callbacks", async () => {
    const m = editable();
    const slots: MessageSlots = {
      editor: ({ initial, placeholder, onSubmit, onCancel }) => (
        <div>
          <p>{`${placeholder}: ${initial}`}</p>
          <button type="button" onClick={() => onSubmit("Hello there")}>
            same
          </button>
          <button type="button" onClick={onCancel}>
            cancel
          </button>
        </div>
      ),
    };
    await show(<MessageRow {...props(m)} />, { features: EDIT, slots });
    act(() => requestEdit("m-edit"));
    expect(screen.getByText("Edit message: Hello there")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "same" }));
    expect(screen.queryByText(/^Edit message:/)).toBeNull();
    expect(patches()).toEqual([]);
  });
});
