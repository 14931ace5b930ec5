import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useContext } from "react";
import { FilePickerContext, takeSharedFiles, type PickedFiles } from "../../composer/attachments";
import { ApiError } from "../../lib/api/errors";
import { conversationTitle, type LiveEvent } from "../../lib/live";
import { conversation, member } from "../../lib/live/testing";
import type { FileRecord } from "../../messages";
import { ToastProvider } from "../../ui";
import { AttachFinder, FileTabs, FileViewer, ShareInDialog } from "../lazy";
import { FileContextProvider, useFileContext, type FileContextValue } from "./FileContext";

const live = vi.hoisted(() => ({ current: {} as unknown }));
vi.mock("../../lib/live", async (original) => ({
  ...(await original<typeof import("../../lib/live")>()),
  useWorkspace: () => live.current,
}));

// The viewer, tabs and finder are other areas' work: stand-ins show what the context hands them.
vi.mock("../viewer", () => ({
  FileViewer: (props: {
    items: {
      file: FileRecord;
      sharedBy?: string;
      where?: string;
      when?: string;
      shareIn?: () => void;
      showInConversation?: () => void;
    }[];
    index: number;
    onIndexChange: (i: number) => void;
    onClose: () => void;
    refresh: (id: string) => Promise<string | null>;
    onViewed?: (file: FileRecord) => void;
    side?: (file: FileRecord) => React.ReactNode;
    sideOpen?: boolean;
  }) => {
    const item = props.items[props.index]!;
    viewerProps.current = props;
    return (
      <div role="dialog" aria-label={item.file.name}>
        <p>
          {props.index + 1} of {props.items.length}
        </p>
        <p>{[item.sharedBy, item.when, item.where].filter(Boolean).join(" | ")}</p>
        {item.shareIn && <button onClick={item.shareIn}>Share in…</button>}
        {item.showInConversation && (
          <button onClick={item.showInConversation}>Show in conversation</button>
        )}
        <button onClick={() => props.onViewed?.(item.file)}>viewed</button>
        {props.sideOpen && props.side?.(item.file)}
        {!props.sideOpen && props.side && <span>side offered</span>}
      </div>
    );
  },
}));
vi.mock("../detail", () => ({
  FileTabs: ({ file, initial }: { file: FileRecord; initial?: string }) => (
    <p>
      tabs of {file.name} on {initial ?? "discussion"}
    </p>
  ),
}));
vi.mock("../finder", () => ({
  AttachFinder: ({ max, onDone }: { max: number; onDone: (p: PickedFiles | null) => void }) => (
    <div role="dialog" aria-label="Attach a file">
      up to {max}
      <button onClick={() => onDone({ uploads: [], files: [FILE_B] })}>Insert</button>
    </div>
  ),
}));

// The views are chunks of their own: fetched before the tests, they draw at once.
beforeAll(() =>
  Promise.all([FileViewer, FileTabs, AttachFinder, ShareInDialog].map((view) => view.preload())),
);

const viewerProps = vi.hoisted(() => ({
  current: null as null | { refresh: (id: string) => Promise<string | null> },
}));

const NOW = new Date();
const FILE_A: FileRecord = {
  id: "fa",
  name: "plan.pdf",
  url: "https://files.example.com/fa?sig=1",
  roomId: "r-design",
  uploadedBy: "m-rina",
  createdAt: NOW.toISOString(),
  messageId: "msg-1",
  canShare: true,
};
const FILE_B: FileRecord = { id: "fb", name: "notes.txt", roomId: "r-design", uploadedBy: "m-me" };
const FILE_C: FileRecord = { id: "fc", name: "data.csv", roomId: "r-design", uploadedBy: "m-me" };

const members = new Map(
  [
    member({ id: "m-me", displayName: "Ada Quist" }),
    member({ id: "m-rina", displayName: "Rina Solberg" }),
    member({ id: "a-scout", displayName: "Scout", kind: "agent" }),
  ].map((m) => [m.id, m]),
);
const conversations = new Map(
  [
    conversation({ id: "r-design", name: "design", private: true }),
    conversation({ id: "r-general", name: "General" }),
    conversation({ id: "r-old", name: "archive-me", archivedAt: "2025-01-01T00:00:00Z" }),
    conversation({ id: "d-rina", kind: "dm", memberIds: ["m-me", "m-rina"] }),
    conversation({ id: "c-scout", kind: "agent", agentId: "a-scout", memberIds: ["m-me"] }),
  ].map((c) => [c.id, c]),
);

function setup(options: { features?: string[]; files?: boolean } = {}) {
  const calls: { method: string; path: string }[] = [];
  const infos = new Map<string, FileRecord | "gone">();
  const listeners = new Set<(e: LiveEvent) => void>();
  const call = vi.fn(async (method: string, path: string) => {
    calls.push({ method, path });
    const info = /^\/api\/files\/([^/]+)\/info$/.exec(path);
    if (info) {
      const found = infos.get(info[1]!);
      if (!found || found === "gone") throw new ApiError("Not found.", 404);
      return { file: found };
    }
    if (path.endsWith("/view")) return {};
    throw new Error(`unexpected ${method} ${path}`);
  });
  live.current = {
    api: { call },
    me: members.get("m-me"),
    state: { conversations, members },
    capabilities: { files: options.files ?? true, features: options.features ?? [] },
    displayName: (id: string) => members.get(id)?.displayName ?? "Removed member",
    conversationTitle: (c: typeof conversations extends Map<string, infer C> ? C : never) =>
      conversationTitle(c, members, "m-me"),
    onWorkspaceEvent: (listener: (e: LiveEvent) => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  const ctx: { files: FileContextValue; picker: ReturnType<typeof useContext<unknown>> } = {
    files: null!,
    picker: null,
  };
  function Probe() {
    ctx.files = useFileContext();
    ctx.picker = useContext(FilePickerContext);
    return null;
  }
  render(
    <ToastProvider>
      <FileContextProvider>
        <Probe />
      </FileContextProvider>
    </ToastProvider>,
  );
  const emit = (event: LiveEvent) => act(() => listeners.forEach((l) => l(event)));
  return { ctx, calls, infos, emit };
}

const settle = () => act(async () => {});

describe("opening files", () => {
  it("shows who shared the file, when and where, and records views", async () => {
    const { ctx, calls } = setup();
    act(() => ctx.files.open([FILE_A, FILE_B], "fa"));
    const viewer = screen.getByRole("dialog", { name: "plan.pdf" });
    expect(viewer).toHaveTextContent("1 of 2");
    expect(viewer).toHaveTextContent(/Rina Solberg \| .+ \| #design/);
    fireEvent.click(within(viewer).getByRole("button", { name: "viewed" }));
    await settle();
    expect(calls).toContainEqual({ method: "POST", path: "/api/files/fa/view" });
  });

  it("answers a fresh address through info, and nothing for a file that's gone", async () => {
    const { ctx, infos } = setup();
    act(() => ctx.files.open([FILE_A], "fa"));
    infos.set("fa", { ...FILE_A, url: "https://files.example.com/fa?sig=2" });
    const refresh = (id: string) =>
      act(async () => viewerProps.current!.refresh(id)) as Promise<string | null>;
    await expect(refresh("fa")).resolves.toBe("https://files.example.com/fa?sig=2");
    infos.set("fa", "gone");
    await expect(refresh("fa")).resolves.toBeNull();
  });

  it("asks a file from a message row who shared it", async () => {
    const { ctx, infos } = setup();
    infos.set("fx", { id: "fx", name: "bare.txt", roomId: "d-rina", uploadedBy: "m-me" });
    act(() => ctx.files.open([{ id: "fx", name: "bare.txt" }], "fx"));
    await settle();
    expect(screen.getByRole("dialog", { name: "bare.txt" })).toHaveTextContent("you | Rina");
  });

  it("offers the tabs beside the viewer only with files-share, opening the asked tab", () => {
    const { ctx } = setup({ features: ["files-share"] });
    act(() => ctx.files.open([FILE_A], "fa", { side: "versions" }));
    expect(screen.getByText("tabs of plan.pdf on versions")).toBeInTheDocument();

    act(() => ctx.files.open([FILE_A], "fa"));
    expect(screen.getByText("side offered")).toBeInTheDocument();
  });

  it("has no tabs without files-share", () => {
    const { ctx } = setup();
    act(() => ctx.files.open([FILE_A], "fa", { side: "discussion" }));
    expect(screen.queryByText(/tabs of/)).not.toBeInTheDocument();
    expect(screen.queryByText("side offered")).not.toBeInTheDocument();
  });
});

describe("live changes", () => {
  it.each([
    // [removed, shown before, shown after, position after]
    ["fb", "fb", "data.csv", "2 of 2"],
    ["fa", "fb", "notes.txt", "1 of 2"],
    ["fc", "fc", "notes.txt", "2 of 2"],
    ["other", "fb", "notes.txt", "2 of 3"],
  ])("removing %s while %s is shown shows %s", (removed, shown, name, position) => {
    const { ctx, emit } = setup();
    act(() => ctx.files.open([FILE_A, FILE_B, FILE_C], shown));
    emit({ type: "file.removed", fileId: removed });
    expect(screen.getByRole("dialog", { name })).toHaveTextContent(position);
  });

  it("closes the viewer when its last file is removed", () => {
    const { ctx, emit } = setup();
    act(() => ctx.files.open([FILE_A], "fa"));
    emit({ type: "file.removed", fileId: "fa" });
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("refreshes an open file on file.changed and drops it when info finds nothing", async () => {
    const { ctx, infos, emit, calls } = setup();
    act(() => ctx.files.open([FILE_A, FILE_B], "fa"));
    infos.set("fa", { ...FILE_A, name: "plan v2.pdf" });
    emit({ type: "file.changed", fileId: "fa", what: "versions" });
    await settle();
    expect(screen.getByRole("dialog", { name: "plan v2.pdf" })).toBeInTheDocument();

    // Files that aren't open aren't fetched.
    const before = calls.length;
    emit({ type: "file.changed", fileId: "elsewhere", what: "discussion" });
    await settle();
    expect(calls).toHaveLength(before);

    infos.set("fa", "gone");
    emit({ type: "links.changed", fileId: "fa" });
    await settle();
    expect(screen.getByRole("dialog", { name: "notes.txt" })).toHaveTextContent("1 of 1");
  });

  it("toasts a mention with Open, which opens the file on its discussion", async () => {
    const { emit, infos } = setup({ features: ["files-share"] });
    infos.set("fa", FILE_A);
    emit({ type: "file.mentioned", byId: "m-rina", fileId: "fa", fileName: "plan.pdf" });
    expect(screen.getByText("Rina Solberg mentioned you on plan.pdf")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Open" }));
    await settle();
    expect(screen.getByText("tabs of plan.pdf on discussion")).toBeInTheDocument();
  });

  it("says so when a mentioned file is gone by the time it's opened", async () => {
    const { emit } = setup();
    emit({ type: "file.mentioned", byId: "m-rina", fileId: "gone", fileName: "old.pdf" });
    fireEvent.click(screen.getByRole("button", { name: "Open" }));
    await settle();
    expect(
      screen.getByText("This file was removed, or you can't open it any more."),
    ).toBeInTheDocument();
  });
});

describe("sharing in another conversation", () => {
  it("lists rooms, then DMs, then agent chats, and filters ignoring a leading #", () => {
    const { ctx } = setup();
    act(() => ctx.files.shareIn([FILE_A, FILE_B]));
    const dialog = screen.getByRole("dialog", { name: "Share 2 files in…" });
    const rows = () =>
      within(dialog)
        .queryAllByRole("option")
        .map((o) => o.textContent);
    expect(rows()).toEqual(["design", "#General", "RinaDirect message", "ScoutYour chat"]);

    const search = within(dialog).getByRole("textbox", { name: "Rooms and people" });
    fireEvent.change(search, { target: { value: "#gen" } });
    expect(rows()).toEqual(["#General"]);
    fireEvent.change(search, { target: { value: "nowhere" } });
    expect(within(dialog).getByText("No conversation matches.")).toBeInTheDocument();
  });

  it("queues the files for the picked conversation, closes the viewer and opens it", () => {
    const { ctx } = setup();
    const events: { name: string; detail: unknown }[] = [];
    const record = (e: Event) => events.push({ name: e.type, detail: (e as CustomEvent).detail });
    window.addEventListener("pellmora:share-files", record);
    window.addEventListener("pellmora:open-conversation", record);

    act(() => ctx.files.open([FILE_A], "fa"));
    fireEvent.click(screen.getByRole("button", { name: "Share in…" }));
    const dialog = screen.getByRole("dialog", { name: "Share this file in…" });
    const search = within(dialog).getByRole("textbox", { name: "Rooms and people" });
    fireEvent.keyDown(search, { key: "ArrowDown" });
    fireEvent.keyDown(search, { key: "Enter" });

    expect(events).toEqual([
      { name: "pellmora:share-files", detail: "r-general" },
      { name: "pellmora:open-conversation", detail: { id: "r-general" } },
    ]);
    expect(takeSharedFiles("r-general")).toEqual([FILE_A]);
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    window.removeEventListener("pellmora:share-files", record);
    window.removeEventListener("pellmora:open-conversation", record);
  });

  it("offers no Share in… for a file the server says can't go elsewhere", () => {
    const { ctx } = setup();
    act(() => ctx.files.open([{ ...FILE_A, canShare: false }], "fa"));
    expect(screen.queryByRole("button", { name: "Share in…" })).not.toBeInTheDocument();
  });
});

describe("the composer's picker", () => {
  it("opens the finder and answers what it inserts; a second pick cancels the first", async () => {
    const { ctx } = setup();
    const picker = ctx.picker as { pick(n: number): Promise<PickedFiles | null> };
    let first: Promise<PickedFiles | null>;
    act(() => void (first = picker.pick(3)));
    expect(screen.getByRole("dialog", { name: "Attach a file" })).toHaveTextContent("up to 3");
    let second: Promise<PickedFiles | null>;
    act(() => void (second = picker.pick(2)));
    await expect(first!).resolves.toBeNull();
    expect(screen.getByRole("dialog", { name: "Attach a file" })).toHaveTextContent("up to 2");
    fireEvent.click(screen.getByRole("button", { name: "Insert" }));
    await expect(second!).resolves.toEqual({ uploads: [], files: [FILE_B] });
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("is not offered without file storage", () => {
    const { ctx } = setup({ files: false });
    expect(ctx.picker).toBeNull();
  });
});
