import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { JUMP_EVENT } from "../../desktop";
import type { FileRecord } from "../../messages";
import { FileDetailPanel } from "./FileDetailPanel";
import { NOW, Providers, fakeLinksClient, fakeWorkspace } from "./testing";

const live = vi.hoisted(() => ({
  workspace: {} as unknown,
  links: {} as unknown,
  files: { view: vi.fn(), remove: vi.fn() },
  context: { open: vi.fn(), openMessage: vi.fn(), shareIn: vi.fn() },
}));
const opened = vi.hoisted(() => [] as string[]);
vi.mock("../../lib/live", async (original) => ({
  ...(await original<typeof import("../../lib/live")>()),
  useWorkspace: () => live.workspace,
}));
vi.mock("../links/client", async (original) => ({
  ...(await original<typeof import("../links/client")>()),
  useLinksClient: () => live.links,
}));
vi.mock("../client", async (original) => ({
  ...(await original<typeof import("../client")>()),
  useFilesClient: () => live.files,
}));
vi.mock("../context", () => ({ useFileContext: () => live.context }));
vi.mock("../viewer", () => ({
  DetailPreview: ({ onOpen }: { onOpen: () => void }) => (
    <button type="button" onClick={onOpen}>
      Preview
    </button>
  ),
}));
vi.mock("../../desktop", async (original) => ({
  ...(await original<typeof import("../../desktop")>()),
  openLink: (address: string) => opened.push(address),
}));

vi.setConfig({ testTimeout: 15_000 });

const file: FileRecord = {
  id: "f1",
  name: "plan.pdf",
  contentType: "application/pdf",
  size: 2048,
  roomId: "r-general",
  messageId: "msg1",
  threadRootId: null,
  uploadedBy: "m-tom",
  createdAt: new Date(2026, 5, 1, 9, 0).toISOString(),
  version: 2,
  comments: 3,
  publicLinks: 1,
  canDelete: true,
  url: "https://files.example.com/f1?sig=x",
};

function setup(
  target: FileRecord = file,
  opts: Parameters<typeof fakeWorkspace>[0] = {},
  overlay = false,
) {
  const ws = fakeWorkspace(opts);
  live.workspace = ws.value;
  const links = fakeLinksClient();
  links.comments.mockResolvedValue([]);
  live.links = links;
  live.files.view.mockResolvedValue(undefined);
  const onClose = vi.fn();
  render(
    <Providers>
      <FileDetailPanel file={target} onClose={onClose} overlay={overlay} now={() => NOW} />
    </Providers>,
  );
  return { onClose };
}

afterEach(() => {
  opened.length = 0;
  vi.clearAllMocks();
});

describe("the file detail panel", () => {
  it("says what the file is, who can open it and who shared it", async () => {
    setup();
    await act(async () => {});
    const panel = screen.getByRole("complementary", { name: "File details" });
    expect(within(panel).getByRole("heading", { name: "plan.pdf" })).toBeInTheDocument();
    expect(panel).toHaveTextContent("PDF · 2 KB · Jun 1");
    expect(panel).toHaveTextContent("v2");
    expect(panel).toHaveTextContent("Shared publicly");
    const who = screen.getByRole("region", { name: "Who can open it" });
    expect(who).toHaveTextContent("Everyone in Acme");
    expect(who).toHaveTextContent(
      "Shared in #general, so anyone in Acme can open it, including people who join later.",
    );
    expect(who).toHaveTextContent(
      "Agents can read it when someone asks them to, in any room or chat.",
    );
    expect(screen.getByRole("region", { name: "Shared by" })).toHaveTextContent("Tomás Berg");
    expect(screen.getByRole("tab", { name: /^Discussion\s*3$/ })).toHaveAttribute(
      "aria-selected",
      "true",
    );
    expect(screen.getByRole("tab", { name: /^Versions\s*2$/ })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Preview" }));
    expect(live.context.open).toHaveBeenCalledWith([file], "f1");
  });

  it.each([
    ["without the feature", { ...file }, { features: [] }],
    ["while uploading", { ...file, messageId: null }, {}],
  ])("has no tabs %s", (_, target, opts) => {
    setup(target, opts);
    expect(screen.queryByRole("tablist")).toBeNull();
  });

  it("opens the file's message, downloads with a view recorded, and shares in", async () => {
    setup();
    const jumps: unknown[] = [];
    const onJump = (e: Event) => jumps.push((e as CustomEvent).detail);
    window.addEventListener(JUMP_EVENT, onJump);
    fireEvent.click(screen.getByRole("button", { name: "Open in #general" }));
    window.removeEventListener(JUMP_EVENT, onJump);
    expect(jumps).toEqual([{ roomId: "r-general", messageId: "msg1", parentId: null }]);
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    expect(live.files.view).toHaveBeenCalledWith("f1");
    expect(opened).toEqual(["https://files.example.com/f1?sig=x&download=1"]);
    fireEvent.click(screen.getByRole("button", { name: "Share in…" }));
    expect(live.context.shareIn).toHaveBeenCalledWith([file]);
  });

  it("keeps Share in… for the uploader of a private file, saying who may", () => {
    setup({ ...file, roomId: "r-plans" });
    expect(screen.getByRole("button", { name: "Open in conversation" })).toBeInTheDocument();
    const share = screen.getByRole("button", { name: "Share in…" });
    expect(share).toBeDisabled();
    expect(share.parentElement).toHaveAttribute(
      "title",
      "Only Tomás can share this outside the conversation.",
    );
  });

  it("deletes for everyone after a second click, noting the public link that stays", async () => {
    const { onClose } = setup();
    expect(
      screen.getByText(
        "Deleting it doesn't take down its public link: it shows a snapshot until revoked or expired.",
      ),
    ).toBeInTheDocument();
    live.files.remove.mockResolvedValue({});
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    expect(live.files.remove).not.toHaveBeenCalled();
    await act(async () =>
      fireEvent.click(screen.getByRole("button", { name: "Delete for everyone" })),
    );
    expect(live.files.remove).toHaveBeenCalledWith("f1");
    expect(screen.getByText("File deleted")).toBeInTheDocument();
    expect(onClose).toHaveBeenCalled();
  });

  it("floats over the view with its own scrim when asked to outside a side-panel place", () => {
    const { onClose } = setup(file, {}, true);
    const panel = screen.getByRole("complementary", { name: "File details" });
    expect(panel).toHaveAttribute("data-overlay", "1");
    fireEvent.click(panel.parentElement!.querySelector(".pm-file-detail-layer__scrim")!);
    expect(onClose).toHaveBeenCalled();
  });
});
