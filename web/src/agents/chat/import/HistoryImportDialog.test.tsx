import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { FakeReply, FakeRoutes } from "../../../lib/api/testing";
import type { Gateway } from "../../../lib/live";
import { conversation, member } from "../../../lib/live/testing";
import { ME, mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import type { HistoryFolder, HistorySession, SessionPreview } from "../types";
import { HistoryImportDialog } from "./HistoryImportDialog";

vi.setConfig({ testTimeout: 15_000 });

const CHAT = conversation({
  id: "c-chat",
  kind: "agent",
  purpose: "agent_chat",
  agentId: "a-scout",
});
const SCOUT = member({
  id: "a-scout",
  kind: "agent",
  handle: "scout",
  displayName: "Scout",
  agent: {
    ownerMemberId: ME.id,
    gatewayId: "g-laptop",
    runtime: "claude-code",
    workdir: "~/code/app/",
  },
});

const gateway = (id: string, name: string, fields: Partial<Gateway> = {}): Gateway => ({
  id,
  name,
  ownerMemberId: ME.id,
  online: true,
  info: { historyImport: true },
  ...fields,
});
const LAPTOP = gateway("g-laptop", "Nelka's laptop");
const DESKTOP = gateway("g-desk", "Nelka's desktop", { info: {} });
const MINI = gateway("g-mini", "Old mini", { online: false });

const FOLDERS: HistoryFolder[] = [
  { path: "/home/nelka/mycode/app", claudeCode: 1, codex: 0 },
  { path: "/home/nelka/code/app", claudeCode: 2, codex: 1, lastActiveAt: new Date().toISOString() },
];

const session = (sessionId: string, fields: Partial<HistorySession> = {}): HistorySession => ({
  runtime: "claude-code",
  sessionId,
  title: `Session ${sessionId}`,
  firstPrompt: "",
  gitBranch: "main",
  cwd: "/home/nelka/code/app",
  updatedAt: new Date().toISOString(),
  messages: 4,
  ...fields,
});

const SESSIONS: HistorySession[] = [
  session("s1", { title: "Release notes", firstPrompt: "Draft the release notes" }),
  session("s2", { title: "Flaky login test", runtime: "codex", gitBranch: "fix/login" }),
  session("s3", { title: "Old spike", imported: true, newTurns: 0 }),
  session("s4", { title: "Pricing page", imported: true, newTurns: 3 }),
];

const PREVIEW: SessionPreview = {
  resumable: true,
  skipped: 2,
  turns: [
    {
      key: "t1",
      at: new Date().toISOString(),
      prompt: "Why does <b>login</b> redirect twice?",
      images: 2,
      reply: "It **redirects** twice.\n\n<img src=x onerror=alert(1)>",
      replyAt: new Date().toISOString(),
      steps: Array.from({ length: 10 }, (_, i) => `Read src/auth/step${i}.ts`),
    },
  ],
};

const folders = "GET /api/agent-chats/c-chat/history/folders";
const sessionsOf = (gatewayId: string, folder: string) =>
  `GET /api/agent-chats/c-chat/history/sessions?${new URLSearchParams({ gatewayId, folder })}`;
const previewOf = (id: string, runtime = "claude-code") =>
  `GET /api/agent-chats/c-chat/history/sessions/${runtime}/${id}?gatewayId=g-laptop`;
const IMPORT = "POST /api/agent-chats/c-chat/history/import";

async function mount(routes: FakeRoutes = {}, gateways: Gateway[] = [LAPTOP, DESKTOP, MINI]) {
  const onClose = vi.fn();
  const onOpen = vi.fn();
  const m = await mountInWorkspace(
    <HistoryImportDialog chat={CHAT} agent={SCOUT} onClose={onClose} onOpenConversation={onOpen} />,
    {
      members: [ME, SCOUT],
      conversations: [CHAT],
      routes: {
        "GET /api/gateways": { json: gateways },
        [`${folders}?gatewayId=g-laptop`]: { json: { folders: FOLDERS } },
        [sessionsOf("g-laptop", "/home/nelka/code/app")]: { json: { sessions: SESSIONS } },
        [sessionsOf("g-laptop", "/home/nelka/mycode/app")]: { json: { sessions: [] } },
        [previewOf("s1")]: { json: PREVIEW },
        ...routes,
      },
    },
  );
  // Folders, then the chosen folder's sessions.
  await waitFor(() => expect(document.querySelector(".pm-himport [aria-busy]")).toBeNull());
  return { ...m, onClose, onOpen };
}

const dialog = () => screen.getByRole("dialog", { name: "Import history" });
const list = () => screen.getByRole("listbox", { name: "Sessions" });
/** The row of a session, by its whole title. */
const row = (title: string) =>
  within(list()).getByRole("option", { name: new RegExp(`^${title}(Claude Code|Codex) · `) });
const foot = () => dialog().querySelector(".pm-himport__foot")!;

afterEach(() => {
  restoreFetch();
  vi.restoreAllMocks();
});

describe("choosing where to import from", () => {
  it("starts on the agent's computer in its work folder, and lists the sessions there", async () => {
    await mount();
    expect(within(dialog()).getByText(/as past conversations$/)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Computer" })).toHaveTextContent("Nelka's laptop");

    const nav = screen.getByRole("navigation", { name: "Folders" });
    const current = within(nav).getByRole("button", { current: true });
    // "~/code/app/" picks code/app, never mycode/app.
    expect(current).toHaveTextContent(/^app~\/code\/app2 Claude Code · 1 CodexToday$/);

    expect(
      within(list())
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual([
      "Release notesClaude Code · Today · 4 messages · main",
      "Flaky login testCodex · Today · 4 messages · fix/login",
      "Old spikeClaude Code · Today · 4 messages · mainImported",
      "Pricing pageClaude Code · Today · 4 messages · main3 new turns",
    ]);
    expect(row("Old spike")).toHaveAttribute("title", "Imported already, with nothing new since");
    fireEvent.click(row("Old spike"));
    expect(row("Old spike")).toHaveAttribute("aria-selected", "false");
    fireEvent.click(row("Pricing page"));
    expect(row("Pricing page")).toHaveAttribute("aria-selected", "true");
    expect(foot()).toHaveTextContent(
      "Only you will see these, in your chat with Scout. Nothing is saved until you review it.",
    );
  });

  it("says why another computer can't be read, and changing computer clears the picks", async () => {
    await mount();
    fireEvent.click(row("Release notes"));
    expect(screen.getByRole("button", { name: "Review" })).toBeEnabled();

    fireEvent.click(screen.getByRole("button", { name: "Computer" }));
    const options = screen.getAllByRole("option").filter((o) => o.closest(".pm-select-menu"));
    expect(options.map((o) => o.textContent)).toEqual([
      "Nelka's laptop",
      "Nelka's desktop",
      "Old mini · offline",
    ]);
    fireEvent.click(options[1]!);
    expect(
      within(dialog()).getByText(
        "Update Pellmora's gateway on Nelka's desktop to import its history.",
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole("listbox", { name: "Sessions" })).toBeNull();
    expect(screen.getByRole("button", { name: "Review" })).toBeDisabled();

    fireEvent.click(screen.getByRole("button", { name: "Computer" }));
    fireEvent.click(screen.getByRole("option", { name: "Old mini · offline" }));
    expect(
      within(dialog()).getByText(
        "Old mini is offline. Start Pellmora's gateway there to see its history.",
      ),
    ).toBeInTheDocument();
  });

  it("with no computer, asks to connect one first", async () => {
    await mount({}, [gateway("g-other", "Someone's box", { ownerMemberId: "m-other" })]);
    expect(dialog()).toHaveTextContent(
      "Connect one of your computers to Pellmora first: its Claude Code and Codex sessions are what you import.",
    );
    expect(screen.queryByRole("navigation", { name: "Folders" })).toBeNull();
  });

  it("shows a failed folder load with Try again, which asks again", async () => {
    let calls = 0;
    const reply: FakeReply = () =>
      ++calls === 1
        ? { status: 502, json: { error: "The laptop didn't answer." } }
        : { json: { folders: FOLDERS } };
    const { fetch } = await mount({ [`${folders}?gatewayId=g-laptop`]: reply });
    expect(within(dialog()).getByRole("alert")).toHaveTextContent("The laptop didn't answer.");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Try again" })));
    expect(list()).toBeInTheDocument();
    expect(fetch.requests.filter((r) => r.url.includes("/history/folders"))).toHaveLength(2);
  });

  it("says so when a computer has no sessions", async () => {
    await mount({ [`${folders}?gatewayId=g-laptop`]: { json: { folders: [] } } });
    expect(dialog()).toHaveTextContent("No Claude Code or Codex sessions on Nelka's laptop yet.");
  });

  it("says so when a folder has no sessions to import", async () => {
    await mount();
    const nav = screen.getByRole("navigation", { name: "Folders" });
    await act(async () => fireEvent.click(within(nav).getByRole("button", { name: /mycode/ })));
    expect(dialog()).toHaveTextContent(
      "No sessions to import here. Pellmora's own runs are left out: they're in Pellmora already.",
    );
  });
});

describe("finding and picking sessions", () => {
  it("filters by runtime chip and search, with the keys moving, picking and previewing", async () => {
    await mount();
    const search = screen.getByRole("searchbox", { name: "Search sessions in app" });
    fireEvent.click(screen.getByRole("button", { name: "Codex" }));
    expect(within(list()).getAllByRole("option")).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "All" }));

    fireEvent.change(search, { target: { value: "RELEASE" } });
    expect(
      within(list())
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual([expect.stringMatching(/^Release notes/)]);
    fireEvent.change(search, { target: { value: "fix/login" } });
    expect(within(list()).getAllByRole("option")).toHaveLength(1);
    fireEvent.change(search, { target: { value: "nothing like it" } });
    expect(dialog()).toHaveTextContent("No sessions here match.");
    fireEvent.change(search, { target: { value: "" } });

    // Down twice reaches "Old spike", which Space can't pick; down once more picks "Pricing page".
    fireEvent.keyDown(search, { key: "ArrowDown" });
    fireEvent.keyDown(list(), { key: "ArrowDown" });
    fireEvent.keyDown(list(), { key: " " });
    expect(row("Old spike")).toHaveAttribute("aria-selected", "false");
    fireEvent.keyDown(list(), { key: "ArrowDown" });
    fireEvent.keyDown(list(), { key: " " });
    expect(row("Pricing page")).toHaveAttribute("aria-selected", "true");
    fireEvent.keyDown(list(), { key: "ArrowUp" });
    fireEvent.keyDown(list(), { key: "ArrowUp" });
    fireEvent.keyDown(list(), { key: "ArrowUp" });
    expect(list()).toHaveAttribute("aria-activedescendant", "pm-himport-claude-code:s1");

    // Enter in the search box previews the active row.
    await act(async () => fireEvent.keyDown(search, { key: "Enter" }));
    expect(screen.getByRole("region", { name: "Preview of Release notes" })).toBeInTheDocument();
  });

  it("previews a session: notes, steps, images and the reply through the Markdown renderer", async () => {
    let answer: (reply: FakeReply) => void = () => {};
    const later = new Promise<FakeReply>((done) => (answer = done));
    await mount({ [previewOf("s1")]: () => later });
    fireEvent.doubleClick(row("Release notes"));
    const preview = screen.getByRole("region", { name: "Preview of Release notes" });
    expect(preview).toHaveTextContent("Claude Code · ~/code/app · main · Today");
    expect(preview).toHaveTextContent("Reading the session on Nelka's laptop…");

    await act(async () => answer({ json: PREVIEW }));
    expect(preview).toHaveTextContent(
      "Continue picks up this Claude Code session on Nelka's laptop, in ~/code/app.",
    );
    expect(preview).toHaveTextContent(
      "Its first 2 turns stay on your computer: an import keeps the latest 300.",
    );
    // The prompt is text; the reply goes through the renderer, which drops the picture.
    expect(within(preview).getByText("Why does <b>login</b> redirect twice?")).toBeInTheDocument();
    expect(preview).toHaveTextContent("2 images stay on your computer");
    expect(preview).toHaveTextContent(/Scout from Claude Code/);
    const steps = preview.querySelectorAll(".pm-himport__steps code");
    expect(steps).toHaveLength(8);
    expect(within(preview).getByText("and 2 more")).toBeInTheDocument();
    expect(preview.querySelector(".pm-md strong")).toHaveTextContent("redirects");
    expect(preview.querySelector("img, b")).toBeNull();

    fireEvent.click(within(preview).getByRole("button", { name: "Pick" }));
    expect(within(preview).getByRole("button", { name: "Picked" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    fireEvent.click(within(preview).getByRole("button", { name: "Back" }));
    expect(row("Release notes")).toHaveAttribute("aria-selected", "true");
    expect(list()).toHaveFocus();
  });

  it("offers to append to an earlier import, and shows a preview that fails", async () => {
    await mount({ [previewOf("s4")]: { status: 404, json: { error: "That session is gone." } } });
    fireEvent.click(
      within(row("Pricing page")).getByRole("button", { name: "Preview Pricing page" }),
    );
    const preview = screen.getByRole("region", { name: "Preview of Pricing page" });
    expect(await within(preview).findByRole("alert")).toHaveTextContent("That session is gone.");
    expect(within(preview).getByRole("button", { name: "Pick to append" })).toBeEnabled();
  });

  it("takes at most 20 sessions", async () => {
    const many = Array.from({ length: 21 }, (_, i) => session(`m${i}`, { title: `Task ${i}` }));
    await mount({
      [sessionsOf("g-laptop", "/home/nelka/code/app")]: { json: { sessions: many } },
      [previewOf("m20")]: {
        json: { resumable: false, resumeNote: "It was made elsewhere.", turns: [] },
      },
    });
    for (let i = 0; i < 20; i++) fireEvent.click(row(`Task ${i}`));
    expect(foot()).toHaveTextContent("That's the most one import takes (20).");
    fireEvent.click(row("Task 20"));
    expect(row("Task 20")).toHaveAttribute("aria-selected", "false");
    expect(within(list()).getAllByRole("option", { selected: true })).toHaveLength(20);

    fireEvent.doubleClick(row("Task 20"));
    const preview = screen.getByRole("region", { name: "Preview of Task 20" });
    expect(await within(preview).findByText("It was made elsewhere.")).toBeInTheDocument();
    expect(within(preview).getByRole("button", { name: "Pick" })).toBeDisabled();
  });
});

describe("reviewing and importing", () => {
  async function review(routes: FakeRoutes = {}) {
    const mounted = await mount(routes);
    fireEvent.click(row("Release notes"));
    fireEvent.click(row("Flaky login test"));
    fireEvent.click(row("Pricing page"));
    fireEvent.click(screen.getByRole("button", { name: "Review" }));
    return mounted;
  }

  it("says what is kept, where, for whom, and what continuing does", async () => {
    await review();
    const body = dialog();
    expect(within(body).getByRole("heading")).toHaveTextContent(
      "Import 3 sessions as past conversations? 1 imported before gets only its new turns.",
    );
    const terms = [...body.querySelectorAll("dt")].map((dt) => dt.textContent);
    expect(terms).toEqual([
      "What's saved in Pellmora",
      "What stays on Nelka's laptop",
      "Who sees it",
      "Continuing a conversation",
    ]);
    expect(body).toHaveTextContent(
      "Only you, in your private chat with Scout. It isn't posted to any room, doesn't start Scout, and you can take an import back out later.",
    );
    const continuing = () =>
      [...body.querySelectorAll(".pm-himport__fact:last-child dd")].map((dd) => dd.textContent);
    expect(continuing()).toEqual([
      "Continue picks up the real Claude Code session on Nelka's laptop, in the folder it was made in.",
      "Scout runs Claude Code, so continuing the other session starts a new session with the conversation as context.",
    ]);
    const picked = screen.getByRole("list", { name: "Picked sessions" });
    expect(
      within(picked)
        .getAllByRole("listitem")
        .map((li) => li.textContent),
    ).toEqual([
      "Release notesClaude Code · ~/code/app · 4 messages",
      "Flaky login testCodex · ~/code/app · 4 messages",
      "Pricing pageAppends 3 new turns",
    ]);

    fireEvent.click(screen.getByRole("button", { name: "Leave out Flaky login test" }));
    expect(continuing()).toHaveLength(1);
    expect(screen.getByRole("button", { name: "Import 2 sessions" })).toBeEnabled();
    // Leaving out the last one goes back to picking.
    fireEvent.click(screen.getByRole("button", { name: "Leave out Release notes" }));
    fireEvent.click(screen.getByRole("button", { name: "Leave out Pricing page" }));
    expect(list()).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Review" })).toBeDisabled();
  });

  it("can't be closed while importing, then closes with the summary and its Open", async () => {
    let answer: (reply: FakeReply) => void = () => {};
    const later = new Promise<FakeReply>((done) => (answer = done));
    const { fetch, onClose, onOpen } = await review({ [IMPORT]: () => later });
    fireEvent.click(screen.getByRole("button", { name: "Import 3 sessions" }));
    expect(screen.getByRole("button", { name: "Importing…" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Back" })).toBeDisabled();
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.click(within(dialog()).getByRole("button", { name: "Close" }));
    expect(onClose).not.toHaveBeenCalled();
    expect(fetch.requests.find((r) => r.url.endsWith("/history/import"))?.body).toEqual({
      gatewayId: "g-laptop",
      sessions: [
        { runtime: "claude-code", sessionId: "s1" },
        { runtime: "codex", sessionId: "s2" },
        { runtime: "claude-code", sessionId: "s4" },
      ],
    });

    await act(async () =>
      answer({
        json: {
          results: [
            { status: "imported", conversationId: "c-new" },
            { status: "failed", error: "The session file changed while reading it." },
            { status: "appended", conversationId: "c-old" },
          ],
        },
      }),
    );
    expect(onClose).toHaveBeenCalledTimes(1);
    const shown = document.querySelector(".pm-toast")!;
    expect(shown).toHaveTextContent(
      "Imported 1 conversation, added new turns to 1. 1 couldn't be: The session file changed while reading it.",
    );
    fireEvent.click(within(shown as HTMLElement).getByRole("button", { name: "Open" }));
    expect(onOpen).toHaveBeenCalledWith("c-new");
  });

  it("returns to the review with the message when the import is refused", async () => {
    const { onClose } = await review({
      [IMPORT]: { status: 503, json: { error: "Nelka's laptop went offline." } },
    });
    await act(async () =>
      fireEvent.click(screen.getByRole("button", { name: "Import 3 sessions" })),
    );
    expect(within(dialog()).getByRole("alert")).toHaveTextContent("Nelka's laptop went offline.");
    expect(screen.getByRole("button", { name: "Import 3 sessions" })).toBeEnabled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it("closes with a danger toast when every session failed", async () => {
    const { onClose } = await review({
      [IMPORT]: {
        json: {
          results: [
            { status: "failed", error: "The session file changed while reading it." },
            { status: "failed", error: "Another reason." },
            { status: "failed", error: null },
          ],
        },
      },
    });
    await act(async () =>
      fireEvent.click(screen.getByRole("button", { name: "Import 3 sessions" })),
    );
    expect(onClose).toHaveBeenCalled();
    const toast = document.querySelector(".pm-toast")!;
    expect(toast).toHaveAttribute("role", "alert");
    expect(toast).toHaveTextContent(
      "Couldn't import it: The session file changed while reading it.",
    );
    expect(within(toast as HTMLElement).queryByRole("button", { name: "Open" })).toBeNull();
  });
});
