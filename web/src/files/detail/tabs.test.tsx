import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { ApiError } from "../../lib/api";
import type { FileRecord } from "../../messages";
import type { FileComment, FileVersion, PublicLink, VersionsAnswer } from "../links";
import { DiscussionTab } from "./DiscussionTab";
import { LinksTab } from "./LinksTab";
import { VersionsTab } from "./VersionsTab";
import { NOW, Providers, fakeLinksClient, fakeWorkspace, rooms } from "./testing";

const live = vi.hoisted(() => ({ workspace: {} as unknown, client: {} as unknown }));
const opened = vi.hoisted(() => [] as string[]);
const settings = vi.hoisted(() => [] as unknown[]);
vi.mock("../../lib/live", async (original) => ({
  ...(await original<typeof import("../../lib/live")>()),
  useWorkspace: () => live.workspace,
}));
vi.mock("../links/client", async (original) => ({
  ...(await original<typeof import("../links/client")>()),
  useLinksClient: () => live.client,
}));
vi.mock("../../desktop", async (original) => ({
  ...(await original<typeof import("../../desktop")>()),
  openLink: (address: string) => opened.push(address),
}));
vi.mock("../../shell/bus", async (original) => ({
  ...(await original<typeof import("../../shell/bus")>()),
  openSettings: (target: unknown) => settings.push(target),
}));

vi.setConfig({ testTimeout: 15_000 });

const file: FileRecord = {
  id: "f1",
  name: "plan.pdf",
  contentType: "application/pdf",
  size: 2048,
  roomId: "r-plans",
  messageId: "msg1",
  uploadedBy: "m-me",
  createdAt: new Date(2026, 5, 1).toISOString(),
  version: 2,
  url: "https://files.example.com/f1?sig=x",
};

function setup(opts: Parameters<typeof fakeWorkspace>[0] = {}) {
  const ws = fakeWorkspace(opts);
  const client = fakeLinksClient();
  live.workspace = ws.value;
  live.client = client;
  return { client, emit: ws.emit };
}

afterEach(() => {
  opened.length = 0;
  settings.length = 0;
});

describe("the Discussion tab", () => {
  const comment = (fields: Partial<FileComment> & { id: string }): FileComment => ({
    authorId: "m-tom",
    body: "Looks **good**",
    createdAt: new Date(2026, 5, 9).toISOString(),
    version: 2,
    ...fields,
  });

  async function open(list: FileComment[] = []) {
    const t = setup();
    t.client.comments.mockResolvedValue(list);
    render(
      <Providers>
        <DiscussionTab file={file} now={() => NOW} />
      </Providers>,
    );
    expect(screen.getByText("Loading the discussion…")).toBeInTheDocument();
    await act(async () => {});
    return t;
  }

  it("shows who wrote what about which version, rendered as Markdown", async () => {
    await open([
      comment({ id: "c1", authorId: "m-me", version: 1, canDelete: true }),
      comment({ id: "c2", authorId: "gone", body: "<script>x()</script>*hi*" }),
    ]);
    const [mine, theirs] = screen.getAllByRole("article");
    expect(within(mine!).getByText("You")).toBeInTheDocument();
    expect(within(mine!).getByText("v1")).toHaveAttribute(
      "title",
      "The version it was written about",
    );
    expect(within(mine!).getByText("good").tagName).toBe("STRONG");
    expect(within(theirs!).getByText("Someone who left")).toBeInTheDocument();
    expect(within(theirs!).queryByText("v2")).toBeNull();
    expect(theirs!.querySelector("script")).toBeNull();
    expect(within(theirs!).queryByRole("button", { name: "Delete comment" })).toBeNull();
  });

  it("sends on Enter, not on Shift+Enter nor while an input method composes", async () => {
    const { client } = await open();
    expect(
      screen.getByText("No comments yet. Everyone who can open this file sees what's said here."),
    ).toBeInTheDocument();
    client.comment.mockImplementation(async (_id: string, body: string) =>
      comment({ id: "new", authorId: "m-me", body }),
    );
    const field = screen.getByRole("textbox", { name: "Comment" });
    fireEvent.change(field, { target: { value: "First thought" } });
    fireEvent.keyDown(field, { key: "Enter", shiftKey: true });
    fireEvent.keyDown(field, { key: "Enter", isComposing: true });
    fireEvent.keyDown(field, { key: "Enter", keyCode: 229 });
    expect(client.comment).not.toHaveBeenCalled();
    await act(async () => fireEvent.keyDown(field, { key: "Enter" }));
    expect(client.comment).toHaveBeenCalledWith("f1", "First thought");
    expect(screen.getByText("First thought")).toBeInTheDocument();
    expect(field).toHaveValue("");
  });

  it("suggests people of the file's conversation and inserts the handle with Enter", async () => {
    const { client } = await open();
    const field = screen.getByRole("textbox", { name: "Comment" }) as HTMLTextAreaElement;
    fireEvent.change(field, { target: { value: "ask @", selectionStart: 5 } });
    // #plans holds Ada (the viewer) and Tomás; Rina isn't in it.
    const options = within(screen.getByRole("listbox")).getAllByRole("option");
    expect(options.map((o) => o.textContent)).toEqual(["Tomás Berg@tomas"]);
    fireEvent.change(field, { target: { value: "ask @zz", selectionStart: 7 } });
    expect(screen.queryByRole("listbox")).toBeNull();
    fireEvent.change(field, { target: { value: "ask @to", selectionStart: 7 } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(field).toHaveValue("ask @tomas ");
    expect(client.comment).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: "@", selectionStart: 1 } });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("reloads on a discussion change of this file only", async () => {
    const { client, emit } = await open();
    await emit({ type: "file.changed", fileId: "f1", what: "versions" });
    await emit({ type: "file.changed", fileId: "f2", what: "discussion" });
    expect(client.comments).toHaveBeenCalledTimes(1);
    await emit({ type: "file.changed", fileId: "f1", what: "discussion" });
    expect(client.comments).toHaveBeenCalledTimes(2);
  });
});

describe("the Versions tab", () => {
  const v = (n: number, fields: Partial<FileVersion> = {}): FileVersion => ({
    number: n,
    name: "plan.pdf",
    size: 1024 * n,
    createdAt: new Date(2026, 5, n).toISOString(),
    createdBy: "m-tom",
    source: n === 1 ? "original" : "upload",
    url: `https://files.example.com/f1/v${n}?sig=s`,
    ...fields,
  });
  const answer = (
    current: number,
    versions: FileVersion[],
    extra: Partial<VersionsAnswer> = {},
  ) => ({
    current,
    canAddVersion: true,
    versions,
    events: [],
    ...extra,
  });
  const two = answer(2, [
    v(2, { current: true }),
    v(1, { canRestore: true, canDelete: true, canPurge: true }),
  ]);

  async function open(first: VersionsAnswer = two, target: FileRecord = file) {
    const t = setup();
    t.client.versions.mockResolvedValue(first);
    render(
      <Providers>
        <VersionsTab file={target} now={() => NOW} />
      </Providers>,
    );
    await act(async () => {});
    return t;
  }

  it("lists versions with their source, pills, fate and addresses", async () => {
    await open(
      answer(3, [
        v(3, { current: true, source: "agent", createdBy: "m-scout", note: "Fixed totals" }),
        v(2, {
          deleted: { by: "m-me", at: new Date(2026, 5, 4).toISOString() },
          url: null,
          canUndelete: true,
        }),
        v(1, {
          purged: { by: "m-tom", at: new Date(2026, 5, 5).toISOString(), reason: "wrong file" },
          url: null,
        }),
      ]),
    );
    expect(screen.getByText("Version 3 is what everyone sees.")).toBeInTheDocument();
    const [third, second, first] = within(
      screen.getByRole("list", { name: "Versions" }),
    ).getAllByRole("listitem");
    expect(within(third!).getByText("Current")).toBeInTheDocument();
    expect(within(third!).getByText("Agent")).toBeInTheDocument();
    expect(third).toHaveTextContent("Saved by Scout · Jun 3 · 3 KB");
    expect(third).toHaveTextContent("Fixed totals");
    expect(second).toHaveTextContent("Deleted by you, Jun 4. Kept on record.");
    expect(within(second!).queryByRole("button", { name: "Open" })).toBeNull();
    expect(first).toHaveTextContent("Purged by Tomás, Jun 5: “wrong file”");
    fireEvent.click(within(third!).getByRole("button", { name: "Download" }));
    expect(opened).toEqual(["https://files.example.com/f1/v3?sig=s&download=1"]);
  });

  it("uploads a new version on top of the current one", async () => {
    const { client } = await open();
    const upload = new File(["x".repeat(3000)], "plan-v3.pdf", { type: "application/pdf" });
    fireEvent.change(screen.getByLabelText("New version"), { target: { files: [upload] } });
    expect(screen.getByText("plan-v3.pdf")).toBeInTheDocument();
    fireEvent.change(screen.getByRole("textbox", { name: "What changed? (optional)" }), {
      target: { value: " New totals " },
    });
    client.uploadVersion.mockResolvedValue(answer(3, [v(3, { current: true }), ...two.versions]));
    await act(async () =>
      fireEvent.click(screen.getByRole("button", { name: "Save as version 3" })),
    );
    expect(client.uploadVersion).toHaveBeenCalledWith("f1", upload, {
      baseVersion: 2,
      note: "New totals",
    });
    expect(screen.getByText("Saved as version 3")).toBeInTheDocument();
    expect(screen.getByText("Version 3 is what everyone sees.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Upload a new version" })).toBeInTheDocument();
  });

  it("shows the list again when another version arrived first (409)", async () => {
    const { client } = await open();
    fireEvent.change(screen.getByLabelText("New version"), {
      target: { files: [new File(["x"], "mine.pdf")] },
    });
    client.uploadVersion.mockRejectedValue(
      new ApiError("Someone saved version 3 while you were uploading.", 409),
    );
    client.versions.mockResolvedValue(
      answer(3, [v(3, { current: true, createdBy: "m-rina" }), ...two.versions]),
    );
    await act(async () =>
      fireEvent.click(screen.getByRole("button", { name: "Save as version 3" })),
    );
    expect(
      screen.getByText("Someone saved version 3 while you were uploading."),
    ).toBeInTheDocument();
    expect(client.versions).toHaveBeenCalledTimes(2);
    expect(screen.getByText("Version 3 is what everyone sees.")).toBeInTheDocument();
  });

  it("does not reload on a refusal that isn't a conflict", async () => {
    const { client } = await open();
    client.removeVersion.mockRejectedValue(new ApiError("You can't delete this version.", 403));
    const first = screen.getAllByRole("listitem")[1]!;
    fireEvent.click(within(first).getByRole("button", { name: "Delete" }));
    await act(async () =>
      fireEvent.click(within(first).getByRole("button", { name: "Delete this version" })),
    );
    expect(screen.getByText("You can't delete this version.")).toBeInTheDocument();
    expect(client.versions).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["Restore", "Make it version 3", "restore", ["f1", 1, 2], "Restored as version 3"],
    ["Delete", "Delete this version", "removeVersion", ["f1", 1], "Version 1 deleted"],
  ] as const)("%s asks to confirm, then toasts", async (label, confirm, op, args, toast) => {
    const { client } = await open();
    client[op].mockResolvedValue(two);
    const first = screen.getAllByRole("listitem")[1]!;
    fireEvent.click(within(first).getByRole("button", { name: label }));
    await act(async () => fireEvent.click(within(first).getByRole("button", { name: confirm })));
    expect(client[op]).toHaveBeenCalledWith(...args);
    expect(screen.getByText(toast)).toBeInTheDocument();
  });

  it("brings a deleted version back", async () => {
    const { client } = await open(
      answer(2, [
        v(2, { current: true }),
        v(1, { canUndelete: true, deleted: { by: "m-me", at: NOW.toISOString() } }),
      ]),
    );
    client.undeleteVersion.mockResolvedValue(two);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Bring back" })));
    expect(client.undeleteVersion).toHaveBeenCalledWith("f1", 1);
    expect(screen.getByText("Version 1 is back")).toBeInTheDocument();
  });

  it("purges only with a reason of at least four characters", async () => {
    const { client } = await open();
    fireEvent.click(screen.getByRole("button", { name: "Purge" }));
    const dialog = screen.getByRole("dialog", { name: "Purge version 1 of plan.pdf" });
    const go = within(dialog).getByRole("button", { name: "Purge for good" });
    const reason = within(dialog).getByRole("textbox", { name: "Why it's being purged" });
    fireEvent.change(reason, { target: { value: "  abc   " } });
    expect(go).toBeDisabled();
    fireEvent.change(reason, { target: { value: " leak " } });
    expect(go).toBeEnabled();
    client.purgeVersion.mockResolvedValue(two);
    await act(async () => fireEvent.click(go));
    expect(client.purgeVersion).toHaveBeenCalledWith("f1", 1, "leak");
    expect(screen.getByText("Version 1 purged")).toBeInTheDocument();
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("keeps voice and video messages as recorded, and folds the history", async () => {
    await open(
      answer(1, [v(1, { current: true })], {
        canAddVersion: false,
        events: [
          {
            id: "e1",
            kind: "version_restored",
            actorId: "m-tom",
            version: 3,
            at: NOW.toISOString(),
            reason: "oops",
          },
          { id: "e2", kind: "link_created", actorId: "m-me", version: 1, at: NOW.toISOString() },
        ],
      }),
      { ...file, clip: { kind: "audio" } },
    );
    expect(
      screen.getByText("Voice and video messages stay as they were recorded."),
    ).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Upload a new version" })).toBeNull();
    const history = screen.getByText("History").closest("details")!;
    expect(history.open).toBe(false);
    expect(history).toHaveTextContent("Tomás restored it as version 3 · 12:00 PM");
    expect(history).not.toHaveTextContent("oops");
    expect(history).toHaveTextContent("You made a public link to version 1");
  });

  it("reloads on versions and link changes of this file", async () => {
    const { client, emit } = await open();
    await emit({ type: "file.changed", fileId: "f1", what: "discussion" });
    await emit({ type: "links.changed", fileId: "f9" });
    expect(client.versions).toHaveBeenCalledTimes(1);
    await emit({ type: "file.changed", fileId: "f1", what: "versions" });
    await emit({ type: "links.changed", fileId: "f1" });
    expect(client.versions).toHaveBeenCalledTimes(3);
  });
});

describe("the Public links tab", () => {
  const link = (id: string, fields: Partial<PublicLink> = {}): PublicLink => ({
    id,
    kind: "file",
    status: "active",
    version: 2,
    createdBy: "m-me",
    views: 0,
    expiresAt: new Date(2026, 5, 17, 12, 0).toISOString(),
    url: `https://team.example.com/p/${id}`,
    canManage: true,
    ...fields,
  });

  async function open(
    opts: Parameters<typeof fakeWorkspace>[0],
    target: FileRecord = file,
    links: PublicLink[] = [],
  ) {
    const t = setup(opts);
    t.client.fileLinks.mockResolvedValue(links);
    render(
      <Providers>
        <LinksTab file={target} now={() => NOW} />
      </Providers>,
    );
    await act(async () => {});
    return t;
  }

  it.each([
    ["owner", "Turn them on to share a file with people outside it.", true],
    ["member", "A workspace owner can turn them on.", false],
  ])("when links are off, a %s reads what to do", async (role, text, button) => {
    const { client } = await open({ publicLinks: false, role });
    expect(screen.getByText(`Public links are off in this workspace. ${text}`)).toBeInTheDocument();
    expect(client.fileLinks).not.toHaveBeenCalled();
    const settingsButton = screen.queryByRole("button", { name: "Public link settings" });
    expect(!!settingsButton).toBe(button);
    if (settingsButton) {
      fireEvent.click(settingsButton);
      expect(settings).toEqual([{ tab: "workspace", workspaceSection: "links" }]);
    }
  });

  it("offers to share the current version and lists links, without declined ones", async () => {
    await open({}, file, [
      link("a"),
      link("b", { status: "declined" }),
      link("c", { status: "pending", requestedByAgent: "m-scout", canDecide: true, url: null }),
    ]);
    expect(screen.getByText("version 2").tagName).toBe("STRONG");
    expect(screen.getByRole("button", { name: "Share publicly" })).toBeEnabled();
    const rows = within(
      screen.getByRole("list", { name: "Public links to this file" }),
    ).getAllByRole("listitem");
    expect(rows.map((r) => r.querySelector(".pm-link-row__title")?.textContent)).toEqual([
      "Made by you",
      "Scout asks to share it",
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Review" }));
    expect(screen.getByRole("dialog", { name: "Approve Scout's request" })).toBeInTheDocument();
  });

  it("says who may share a private file, and keeps the button off for others", async () => {
    await open({}, { ...file, uploadedBy: "m-tom" });
    expect(
      screen.getByText("Only Tomás can share a file from a private conversation."),
    ).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Share publicly" })).toBeDisabled();
    expect(
      screen.getByText("No public links. Nobody outside the workspace can see this file."),
    ).toBeInTheDocument();
  });

  it("reloads on links.changed for this file or for all", async () => {
    const { client, emit } = await open(
      { conversations: [rooms.open] },
      { ...file, roomId: "r-open" },
    );
    await emit({ type: "links.changed", fileId: "other" });
    expect(client.fileLinks).toHaveBeenCalledTimes(1);
    await emit({ type: "links.changed", fileId: "f1" });
    await emit({ type: "links.changed", fileId: null });
    expect(client.fileLinks).toHaveBeenCalledTimes(3);
  });
});
