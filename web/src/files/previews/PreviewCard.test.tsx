import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { COLLAPSED_PREVIEWS_KEY, FILE_PREVIEWS_EVENT, FILE_PREVIEWS_KEY } from "../../desktop";
import type { FakeReply } from "../../lib/api/testing";
import { MessageSlotsProvider, type FileRecord } from "../../messages";
import { renderInWorkspace, type Mounted } from "../../messages/reactions/testing";
import { hasInlinePreview, inlinePreview, usePreviewsOffered } from "./index";

// The viewer's PDF and page pieces stand in as plain elements that show what they were given;
// its fetching of file text is the real one.
vi.mock("../viewer/pdf/PdfThumbnail", () => ({
  PdfThumbnail: (p: {
    url: string;
    width: number;
    height?: number;
    onPages: (n: number) => void;
  }) => (
    <button
      type="button"
      data-testid="pdf"
      data-url={p.url}
      data-width={p.width}
      data-height={p.height}
      onClick={() => p.onPages(3)}
    />
  ),
}));
vi.mock("../viewer/HtmlFrame", () => ({
  HtmlFrame: (p: { html: string; thumbnail?: boolean; tall?: boolean }) => (
    <div data-testid="page" data-thumbnail={String(!!p.thumbnail)} data-tall={String(!!p.tall)}>
      {p.html}
    </div>
  ),
}));

/** An IntersectionObserver the test moves: `show()` brings every observed card near view. */
class FakeObserver {
  static all: FakeObserver[] = [];
  targets: Element[] = [];
  constructor(
    readonly callback: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit,
  ) {
    FakeObserver.all.push(this);
  }
  observe(el: Element) {
    this.targets.push(el);
  }
  disconnect() {
    this.targets = [];
  }
  static show() {
    for (const o of FakeObserver.all) {
      const entries = o.targets.map((target) => ({ target, isIntersecting: true }));
      if (entries.length > 0) o.callback(entries as IntersectionObserverEntry[], o as never);
    }
  }
}

const code = (text: string, extra: object = {}) => ({
  json: { kind: "code", language: "typescript", text, truncated: false, ...extra },
});
const file = (extra: Partial<FileRecord> = {}): FileRecord => ({
  id: "f1",
  name: "store.ts",
  contentType: "video/mp2t",
  size: 2048,
  url: "/api/files/f1/content?sig=abc",
  version: 2,
  comments: 1,
  ...extra,
});

let mounted: Mounted | null = null;
const openFile = vi.fn();
const settle = async () => {
  for (let i = 0; i < 6; i++) await act(async () => {});
};
const asked = () =>
  mounted!.fetch.requests
    .map((r) => new URL(r.url))
    .filter((u) => u.pathname.startsWith("/api/files/"))
    .map((u) => u.pathname + u.search);

async function mount(
  f: FileRecord,
  routes: Record<string, FakeReply> = {},
  { features = ["file-previews"], near = true } = {},
) {
  mounted = await renderInWorkspace(
    <MessageSlotsProvider value={{ inlinePreview, openFile }}>
      <div>{inlinePreview(f)}</div>
    </MessageSlotsProvider>,
    { routes, features },
  );
  if (near) act(() => FakeObserver.show());
  await settle();
}

beforeEach(() => {
  FakeObserver.all = [];
  vi.stubGlobal("IntersectionObserver", FakeObserver);
  localStorage.clear();
});
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
  openFile.mockReset();
  vi.unstubAllGlobals();
});

describe("which files get a card", () => {
  it.each<[string, FileRecord, boolean]>([
    [
      "a CSV named by extension, sent as octet-stream",
      { id: "1", name: "data.CSV", contentType: "application/octet-stream" },
      true,
    ],
    [
      "a TypeScript file sent as video/mp2t",
      { id: "1", name: "a.ts", contentType: "video/mp2t" },
      true,
    ],
    ["a PDF", { id: "1", name: "report", contentType: "application/pdf" }, true],
    ["a JSON document", { id: "1", name: "x", contentType: "application/json" }, true],
    ["a picture", { id: "1", name: "p.png", contentType: "image/png" }, false],
    [
      "a voice clip",
      { id: "1", name: "clip.txt", contentType: "audio/webm", clip: { kind: "audio_clip" } },
      false,
    ],
    ["a file not yet saved", { name: "notes.txt", contentType: "text/plain" }, false],
  ])("%s: %s", (_what, f, expected) => {
    expect(hasInlinePreview(f)).toBe(expected);
    expect(inlinePreview(f) !== undefined).toBe(expected);
  });
});

describe("the preview card", () => {
  it("does nothing until it comes within 300 px of view, then loads the file's version", async () => {
    await mount(
      file(),
      { "GET /api/files/f1/preview?version=2": code("const a = 1;\n") },
      { near: false },
    );
    expect(asked()).toEqual([]);
    expect(FakeObserver.all.at(-1)!.options.rootMargin).toBe("300px 0px");
    act(() => FakeObserver.show());
    await settle();
    expect(asked()).toEqual(["/api/files/f1/preview?version=2"]);
    const card = screen.getByRole("region", { name: "store.ts" });
    expect(within(card).getByText("TypeScript · 2 KB · v2 · 1 comment")).toBeTruthy();
    // Highlighted once the highlighter has loaded.
    await vi.waitFor(() => expect(card.querySelector(".fp-k")?.textContent).toBe("const"));
    expect(card.querySelector(".fp-n")?.textContent).toBe("1");
  });

  it.each<[string, FakeReply, string]>([
    [
      "binary",
      { json: { kind: "none", text: null, reason: "binary" } },
      "This isn't text, so there's no preview.",
    ],
    ["empty", { json: { kind: "text", text: null, reason: "empty" } }, "This file is empty."],
    [
      "unavailable",
      { json: { kind: "text", text: null, reason: "unavailable" } },
      "The preview isn't available right now.",
    ],
    [
      "a failed request",
      { status: 500, json: { error: "Boom" } },
      "The preview didn't load. Open it to read it.",
    ],
  ])("says so for %s", async (_what, reply, text) => {
    await mount(file(), { "GET /api/files/f1/preview?version=2": reply });
    expect(screen.getByText(text)).toBeTruthy();
  });

  it("unfolds with Show more, fetches the longer text once, and says while it is still cut", async () => {
    const lines = (n: number) => Array.from({ length: n }, (_, i) => `line ${i + 1}`).join("\n");
    await mount(file({ name: "run.log", contentType: "text/plain" }), {
      "GET /api/files/f1/preview?version=2": {
        json: { kind: "text", text: lines(60), truncated: true },
      },
      "GET /api/files/f1/preview?more=1&version=2": {
        json: { kind: "text", text: lines(300), truncated: true },
      },
    });
    const body = () => document.querySelector(".pm-fpreview__body")!.textContent!;
    expect(body().split("\n")).toHaveLength(40);
    expect(screen.queryByText("Showing the start. Open it for the rest.")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Show more" }));
    await settle();
    // The last line of a cut text may be partial, so it is left out.
    expect(body().split("\n")).toHaveLength(299);
    expect(screen.getByText("Showing the start. Open it for the rest.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Show less" }));
    expect(body().split("\n")).toHaveLength(40);
    fireEvent.click(screen.getByRole("button", { name: "Show more" }));
    await settle();
    expect(asked().filter((a) => a.includes("more=1"))).toHaveLength(1);
  });

  it("opens the file from a folded body, but not from an unfolded one", async () => {
    const f = file();
    await mount(f, { "GET /api/files/f1/preview?version=2": code("a\n".repeat(50)) });
    fireEvent.click(document.querySelector(".pm-fpreview__body")!);
    expect(openFile).toHaveBeenCalledWith(f, [f]);
    fireEvent.click(screen.getByRole("button", { name: "Show more" }));
    fireEvent.click(document.querySelector(".pm-fpreview__body")!);
    expect(openFile).toHaveBeenCalledTimes(1);
  });

  it("keeps its folded state in the device's list", async () => {
    localStorage.setItem(COLLAPSED_PREVIEWS_KEY, JSON.stringify(["other", "f1"]));
    await mount(file(), { "GET /api/files/f1/preview?version=2": code("x") });
    expect(asked()).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: "Show the preview" }));
    act(() => FakeObserver.show());
    await settle();
    expect(asked()).toEqual(["/api/files/f1/preview?version=2"]);
    expect(JSON.parse(localStorage.getItem(COLLAPSED_PREVIEWS_KEY)!)).toEqual(["other"]);
    fireEvent.click(screen.getByRole("button", { name: "Hide the preview" }));
    expect(JSON.parse(localStorage.getItem(COLLAPSED_PREVIEWS_KEY)!)).toEqual(["other", "f1"]);
    expect(document.querySelector(".pm-fpreview__body")).toBeNull();
  });

  it("shows a table of at most 8 rows, the first as header", async () => {
    const csv = ["name,qty", ...Array.from({ length: 20 }, (_, i) => `item ${i},${i}`)].join("\n");
    await mount(file({ name: "data.csv", contentType: "text/csv" }), {
      "GET /api/files/f1/preview?version=2": { json: { kind: "csv", text: csv, truncated: false } },
    });
    const table = screen.getByRole("table");
    expect(
      within(table)
        .getAllByRole("columnheader")
        .map((c) => c.textContent),
    ).toEqual(["name", "qty"]);
    expect(within(table).getAllByRole("row")).toHaveLength(8);
    fireEvent.click(screen.getByRole("button", { name: "Show more" }));
    expect(within(screen.getByRole("table")).getAllByRole("row")).toHaveLength(21);
  });

  it("renders Markdown, and its source on request", async () => {
    await mount(file({ name: "notes.md", contentType: "text/markdown" }), {
      "GET /api/files/f1/preview?version=2": {
        json: { kind: "markdown", text: "# Title\n\n**bold**", truncated: false },
      },
    });
    expect(screen.getByRole("heading", { name: "Title" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Source" }));
    expect(screen.queryByRole("heading")).toBeNull();
    expect(document.querySelector(".pm-fpreview__code")!.textContent).toBe("# Title\n\n**bold**");
  });

  it("colours a diff by each line's start", async () => {
    await mount(file({ name: "fix.diff", contentType: "text/x-diff" }), {
      "GET /api/files/f1/preview?version=2": {
        json: {
          kind: "diff",
          text: "--- a\n+++ b\n@@ -1 +1 @@\n-old\n+new\n same",
          truncated: false,
        },
      },
    });
    const kinds = [...document.querySelectorAll(".pm-fpreview__diffline")].map((l) =>
      l.getAttribute("data-line"),
    );
    expect(kinds).toEqual(["meta", "meta", "hunk", "removed", "added", "context"]);
  });

  it("shows an HTML page from the file's own text, and its source from the server's preview", async () => {
    await mount(file({ name: "page.html", contentType: "text/html", size: 1000 }), {
      "GET /api/files/f1/content?sig=abc": { text: "<p>hello</p>" },
      "GET /api/files/f1/preview?version=2": code("<p>hello</p>", { language: "html" }),
    });
    expect(asked()).toEqual(["/api/files/f1/content?sig=abc"]);
    const page = screen.getByTestId("page");
    expect(page.textContent).toBe("<p>hello</p>");
    expect(page.dataset.thumbnail).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "Show more" }));
    expect(screen.getByTestId("page").dataset.tall).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "Source" }));
    await settle();
    expect(asked()).toContain("/api/files/f1/preview?version=2");
    await vi.waitFor(() => expect(document.querySelector(".fp-tag")?.textContent).toBe("<p"));
  });

  it("shows a large HTML file only as source", async () => {
    await mount(file({ name: "big.html", contentType: "text/html", size: 3 * 1024 * 1024 }), {
      "GET /api/files/f1/preview?version=2": code("<p>", { language: "html" }),
    });
    expect(asked()).toEqual(["/api/files/f1/preview?version=2"]);
    expect(screen.queryByRole("group", { name: "Show as" })).toBeNull();
  });

  const pdf = () =>
    file({
      name: "report.pdf",
      contentType: "application/pdf",
      size: 1024 * 1024,
      comments: 0,
      version: 1,
    });

  it("draws a PDF's first page 240 px wide and counts its pages", async () => {
    await mount(pdf());
    const thumb = screen.getByTestId("pdf");
    expect(thumb.dataset.url).toBe("https://team.example.com/api/files/f1/content?sig=abc");
    expect(thumb.dataset.width).toBe("240");
    fireEvent.click(thumb);
    expect(screen.getByText("PDF · 1 MB · 3 pages")).toBeTruthy();
  });

  it("holds the page's box from the first frame, before the card is near view", async () => {
    await mount(pdf(), {}, { near: false });
    const open = screen.getByRole("button", { name: "Open report.pdf" });
    const sheet = open.querySelector<HTMLElement>(".pm-fpreview__sheet")!;
    expect([sheet.style.width, sheet.style.height]).toEqual(["240px", "340px"]);
    expect(screen.queryByTestId("pdf")).toBeNull();

    act(() => FakeObserver.show());
    await settle();
    // The page is drawn to fit the same box.
    const thumb = within(sheet).getByTestId("pdf");
    expect([thumb.dataset.width, thumb.dataset.height]).toEqual(["240", "340"]);
    expect([sheet.style.width, sheet.style.height]).toEqual(["240px", "340px"]);
  });

  it("doesn't fetch a PDF over 20 MiB", async () => {
    await mount(file({ name: "scan.pdf", contentType: "application/pdf", size: 25 * 1024 * 1024 }));
    expect(screen.getByText("Open it to read it.")).toBeTruthy();
    expect(screen.queryByTestId("pdf")).toBeNull();
    expect(asked()).toEqual([]);
  });

  it("records a view and downloads through the address with download=1", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await mount(file(), {
      "GET /api/files/f1/preview?version=2": code("x"),
      "POST /api/files/f1/view": { json: {} },
    });
    fireEvent.click(screen.getByRole("button", { name: "Download" }));
    await settle();
    expect(asked()).toContain("/api/files/f1/view");
    expect(open).toHaveBeenCalledWith(
      "https://team.example.com/api/files/f1/content?sig=abc&download=1",
      "_blank",
      "noopener,noreferrer",
    );
    open.mockRestore();
  });
});

describe("whether previews are offered", () => {
  function Offered() {
    return <span data-testid="offered">{String(usePreviewsOffered())}</span>;
  }
  const offered = () => screen.getByTestId("offered").textContent;
  const mountOffered = async (features = ["file-previews"]) => {
    mounted = await renderInWorkspace(<Offered />, { features });
  };

  it("follows this computer's setting as it changes", async () => {
    localStorage.setItem(FILE_PREVIEWS_KEY, "off");
    await mountOffered();
    expect(offered()).toBe("false");
    localStorage.setItem(FILE_PREVIEWS_KEY, "on");
    act(() => void window.dispatchEvent(new Event(FILE_PREVIEWS_EVENT)));
    expect(offered()).toBe("true");
  });

  it("is off in a workspace without file previews", async () => {
    await mountOffered([]);
    expect(offered()).toBe("false");
  });
});
