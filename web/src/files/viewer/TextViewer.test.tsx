import { fireEvent, render, screen, within } from "@testing-library/react";
import { setFetch } from "../../lib/api/http";
import type { FileRecord } from "../../messages";
import { TextViewer } from "./TextViewer";

const URL_ = "https://files.test/f?sig=1";

function show(file: FileRecord, body: string, kind: string) {
  setFetch(async () => new Response(body, { status: 200 }));
  const onFail = vi.fn();
  const view = render(<TextViewer file={file} url={URL_} kind={kind} onFail={onFail} />);
  return { ...view, onFail };
}

afterEach(() => setFetch(null));

describe("TextViewer", () => {
  it("refuses a file with a NUL among its first 8,000 characters", async () => {
    show({ name: "data.txt" }, `abc\0def`, "text");
    expect(
      await screen.findByText(
        "This file isn't text, so it can't be shown here. Download it to open it.",
      ),
    ).toBeInTheDocument();
  });

  it("shows raw lines with numbers, at most 20,000, and says when it cut", async () => {
    const text = Array.from({ length: 20_001 }, (_, i) => `<b>row ${i + 1}</b>`).join("\n");
    const { container } = show({ name: "app.log" }, text, "text");
    expect(
      await screen.findByText("Showing the first 20,000 lines. Download it for the rest."),
    ).toBeInTheDocument();
    // File text stays text: no element came out of it.
    expect(container.querySelector("b")).toBeNull();
    const numbers = [...container.querySelectorAll(".pm-lines__numbers")].map((n) => n.textContent);
    expect(numbers.at(-1)!.split("\n").at(-1)).toBe("20000");
    expect(container.textContent).toContain("<b>row 20000</b>");
    expect(container.textContent).not.toContain("row 20001");
    expect(screen.queryByRole("toolbar", { name: "Show as" })).not.toBeInTheDocument();
  });

  it("reads a CSV as a table of at most 500 rows, the first as header, and switches to raw", async () => {
    const rows = ["name,note", ...Array.from({ length: 600 }, (_, i) => `n${i},"a, ""b"""`)];
    show({ name: "data.CSV", contentType: "application/octet-stream" }, rows.join("\r\n"), "csv");
    // Role queries over a thousand cells are slow in jsdom; the table's own elements will do.
    expect(
      await screen.findByText("Showing the first 500 rows. Download it for the rest."),
    ).toBeInTheDocument();
    const table = document.querySelector("table")!;
    expect([...table.querySelectorAll("th")].map((h) => h.textContent)).toEqual(["name", "note"]);
    expect(table.querySelectorAll("tr")).toHaveLength(500);
    expect(table.querySelector("tbody td:nth-child(2)")).toHaveTextContent('a, "b"');
    fireEvent.click(screen.getByText("Raw"));
    expect(document.querySelector("table")).toBeNull();
    expect(screen.getByText(/n599,"a, ""b"""/)).toBeInTheDocument();
  });

  it("splits a TSV file at tabs", async () => {
    show({ name: "t.tsv" }, "a\tb\n1,5\t2\n", "csv");
    const table = await screen.findByRole("table");
    expect(
      within(table)
        .getAllByRole("cell")
        .map((c) => c.textContent),
    ).toEqual(["1,5", "2"]);
  });

  it("renders Markdown without media, and shows its source as raw", async () => {
    const { container } = show(
      { name: "README.md" },
      "# Plan\n\n![x](https://example.com/x.png)\n\n<script>alert(1)</script>",
      "markdown",
    );
    expect(await screen.findByRole("heading", { name: "Plan" })).toBeInTheDocument();
    expect(container.querySelector("img, script")).toBeNull();
    expect(screen.getByRole("button", { name: "Rendered" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    fireEvent.click(screen.getByRole("button", { name: "Raw" }));
    expect(screen.getByText(/^# Plan/)).toBeInTheDocument();
  });

  it("shows an HTML file as a page in the locked-down frame", async () => {
    show({ name: "page.html", contentType: "text/html" }, "<p>hi</p><script>x()</script>", "text");
    const frame = (await screen.findByTitle("page.html")) as HTMLIFrameElement;
    expect(frame.tagName).toBe("IFRAME");
    expect(frame.getAttribute("sandbox")).toBe("");
    expect(frame.getAttribute("referrerpolicy")).toBe("no-referrer");
    expect(frame.hasAttribute("allow")).toBe(false);
    expect(frame.hasAttribute("src")).toBe(false);
    expect(frame.getAttribute("srcdoc")).toMatch(
      /^<head><meta http-equiv="Content-Security-Policy" content="default-src 'none';/,
    );
    expect(screen.getByRole("button", { name: "Page" })).toHaveAttribute("aria-pressed", "true");
  });

  it("reports a refused answer with its status", async () => {
    setFetch(async () => new Response("", { status: 403 }));
    const onFail = vi.fn();
    render(<TextViewer file={{ name: "a.txt" }} url={URL_} kind="text" onFail={onFail} />);
    await vi.waitFor(() => expect(onFail).toHaveBeenCalledWith(403));
  });
});
