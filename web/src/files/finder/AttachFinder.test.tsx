import { act, fireEvent, screen, within } from "@testing-library/react";
import type { FakeRoutes } from "../../lib/api/testing";
import { conversation } from "../../lib/live/testing";
import type { FileRecord } from "../../messages";
import { mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import { AttachFinder } from "./AttachFinder";

vi.setConfig({ testTimeout: 15_000 });

const GENERAL = conversation({ id: "r-1", name: "general" });
const SECRET = conversation({ id: "r-2", name: "secret", private: true });

const file = (id: string, over: Partial<FileRecord> = {}): FileRecord => ({
  id,
  name: `${id}.pdf`,
  roomId: "r-1",
  messageId: `msg-${id}`,
  uploadedBy: "m-other",
  createdAt: new Date().toISOString(),
  ...over,
});

const FILES = [
  file("a"),
  file("b", { uploadedBy: "m-me", roomId: "r-2" }),
  file("c"),
  // Someone else's, from a private room: not the viewer's to send elsewhere.
  file("locked", { roomId: "r-2" }),
];

const answer = (files: FileRecord[]) => ({
  json: { files, next: null, categories: { pdf: 4, image: 0 } },
});

async function mount(max = 10, routes: FakeRoutes = {}) {
  const onDone = vi.fn();
  const onPreview = vi.fn();
  const m = await mountInWorkspace(
    <AttachFinder max={max} onDone={onDone} onPreview={onPreview} />,
    {
      conversations: [GENERAL, SECRET],
      routes: { "GET /api/files?sort=viewed&limit=40": answer(FILES), ...routes },
    },
  );
  await act(async () => {});
  return { ...m, onDone, onPreview };
}

const option = (name: string) => screen.getByRole("option", { name: new RegExp(`^${name}`) });
const listbox = () => screen.getByRole("listbox", { name: "Files" });

afterEach(() => {
  restoreFetch();
  vi.restoreAllMocks();
});

describe("the Attach a file finder", () => {
  it("shows each file's line and access, and dims what the viewer can't share", async () => {
    await mount();
    expect(screen.getByRole("dialog", { name: "Attach a file" })).toBeInTheDocument();
    const nav = screen.getByRole("navigation", { name: "Categories" });
    expect(
      within(nav)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["All files4", "PDFs4"]);
    expect(option("a.pdf")).toHaveTextContent("Tomás Ruiz · Shared on");
    expect(option("b.pdf")).toHaveTextContent(
      /^b\.pdfYou · Shared on .* in #secret, a private room#secret$/,
    );
    expect(option("locked.pdf")).toHaveAttribute("aria-disabled", "true");
    expect(option("locked.pdf")).toHaveTextContent(
      "Only Tomás Ruiz can share this outside its conversation",
    );
    fireEvent.click(option("locked.pdf"));
    expect(option("locked.pdf")).toHaveAttribute("aria-selected", "false");
  });

  it("stops at the most a message can take, and inserts the chosen files", async () => {
    const { onDone } = await mount(2);
    fireEvent.click(option("a.pdf"));
    fireEvent.click(option("b.pdf"));
    fireEvent.click(option("c.pdf"));
    expect(option("c.pdf")).toHaveAttribute("aria-selected", "false");
    expect(screen.getByRole("status")).toHaveTextContent(
      "That's the most one message can take (2).",
    );
    fireEvent.click(option("a.pdf"));
    expect(screen.queryByRole("status")).toBeNull();
    fireEvent.click(option("c.pdf"));
    fireEvent.click(screen.getByRole("button", { name: "Insert (2)" }));
    expect(onDone).toHaveBeenCalledWith({
      files: [expect.objectContaining({ id: "b" }), expect.objectContaining({ id: "c" })],
      uploads: [],
    });
  });

  it("works from the keys: arrows move, Space toggles, Enter inserts, a letter searches", async () => {
    const { onDone } = await mount(10, {
      "GET /api/files?q=x&sort=viewed&limit=40": answer([]),
    });
    const key = (k: string) => fireEvent.keyDown(listbox(), { key: k });
    key("ArrowDown");
    key(" ");
    key("ArrowDown");
    key("ArrowDown");
    key("ArrowDown"); // stays on the last row
    key(" "); // the locked file: nothing
    key("ArrowUp");
    key(" ");
    expect(screen.getByRole("button", { name: "Insert (2)" })).toBeEnabled();
    key("Enter");
    expect(onDone).toHaveBeenLastCalledWith({
      files: [expect.objectContaining({ id: "b" }), expect.objectContaining({ id: "c" })],
      uploads: [],
    });
    key("x");
    const search = screen.getByRole("searchbox", { name: "Search files" });
    expect(search).toHaveValue("x");
    expect(search).toHaveFocus();
  });

  it("inserts the row under the cursor on Enter with nothing chosen, or on a double click", async () => {
    const { onDone } = await mount();
    fireEvent.keyDown(listbox(), { key: "Enter" });
    expect(onDone).toHaveBeenLastCalledWith({
      files: [expect.objectContaining({ id: "a" })],
      uploads: [],
    });
    fireEvent.doubleClick(option("locked.pdf"));
    expect(onDone).toHaveBeenCalledTimes(1);
    fireEvent.doubleClick(option("c.pdf"));
    expect(onDone).toHaveBeenLastCalledWith({
      files: [expect.objectContaining({ id: "c" })],
      uploads: [],
    });
  });

  it("previews a file without choosing it, and cancels with nothing", async () => {
    const { onDone, onPreview } = await mount();
    fireEvent.click(within(option("a.pdf")).getByRole("button", { name: "Preview a.pdf" }));
    expect(onPreview).toHaveBeenCalledWith(expect.objectContaining({ id: "a" }));
    expect(option("a.pdf")).toHaveAttribute("aria-selected", "false");
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onDone).toHaveBeenCalledWith(null);
  });

  it("hands back files from this computer on Upload", async () => {
    const picked = [new File(["x"], "new.png")];
    vi.spyOn(HTMLInputElement.prototype, "click").mockImplementation(function (
      this: HTMLInputElement,
    ) {
      Object.defineProperty(this, "files", { value: picked });
      this.dispatchEvent(new Event("change"));
    });
    const { onDone } = await mount();
    fireEvent.click(screen.getByRole("button", { name: "Upload" }));
    await act(async () => {});
    expect(onDone).toHaveBeenCalledWith({ files: [], uploads: picked });
  });

  it("asks again by category and whose, and says when there's nothing", async () => {
    const m = await mount(10, {
      "GET /api/files?category=pdf&sort=viewed&limit=40": answer([file("a")]),
      "GET /api/files?owner=me&category=pdf&sort=viewed&limit=40": answer([]),
    });
    fireEvent.click(screen.getByRole("button", { name: "PDFs4" }));
    await act(async () => {});
    fireEvent.click(screen.getByRole("button", { name: "Created by you" }));
    await act(async () => {});
    expect(screen.getByText("No PDFs from you.")).toBeInTheDocument();
    expect(
      m.fetch.requests.map((r) => new URL(r.url).search).filter((q) => q.includes("limit=40")),
    ).toEqual([
      "?sort=viewed&limit=40",
      "?category=pdf&sort=viewed&limit=40",
      "?owner=me&category=pdf&sort=viewed&limit=40",
    ]);
  });
});
