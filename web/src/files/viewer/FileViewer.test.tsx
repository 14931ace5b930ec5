import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { setFetch } from "../../lib/api/http";
import type { FileRecord } from "../../messages";
import { ClipboardProvider } from "../../ui";
import { FileViewer, type FileViewerProps, type ViewerItem } from "./FileViewer";

const picture: FileRecord = {
  id: "f-1",
  name: "photo.png",
  contentType: "image/png",
  size: 2000,
  url: "https://files.test/f-1?sig=1",
};
const notes: FileRecord = {
  id: "f-2",
  name: "notes.txt",
  contentType: "text/plain",
  size: 30,
  url: "https://files.test/f-2?sig=1",
};
const archive: FileRecord = {
  id: "f-3",
  name: "backup.zip",
  contentType: "application/zip",
  size: 3 * 1024 * 1024,
  url: "https://files.test/f-3?sig=1",
};
const bigLog: FileRecord = {
  id: "f-4",
  name: "server.log",
  contentType: "text/plain",
  size: 3_000_000,
  url: "https://files.test/f-4?sig=1",
};

type Answer = { status: number; body?: string };
let answers: Map<string, Answer>;
let fetched: string[];

beforeEach(() => {
  answers = new Map();
  fetched = [];
  setFetch(async (url) => {
    fetched.push(url);
    const answer = answers.get(url) ?? { status: 404 };
    return new Response(answer.body ?? "", { status: answer.status });
  });
});

afterEach(() => {
  setFetch(null);
  vi.useRealTimers();
});

function Harness(props: Partial<FileViewerProps> & { files: FileRecord[]; start?: number }) {
  const { files, start = 0, ...rest } = props;
  const [index, setIndex] = useState(start);
  const [open, setOpen] = useState(true);
  const items: ViewerItem[] = files.map((file) => ({
    file,
    sharedBy: "Mira",
    when: "Mar 3",
    where: "#design",
  }));
  if (!open) return <p>closed</p>;
  return (
    <FileViewer
      items={items}
      index={index}
      onIndexChange={setIndex}
      onClose={() => setOpen(false)}
      refresh={async () => null}
      {...rest}
    />
  );
}

function key(k: string, init: KeyboardEventInit = {}, target: Element | Window = window) {
  fireEvent.keyDown(target, { key: k, ...init });
}

describe("FileViewer", () => {
  it("is a dialog named after the file, with who shared it, where and the position", () => {
    render(<Harness files={[archive, notes]} />);
    expect(screen.getByRole("dialog", { name: "backup.zip" })).toBeInTheDocument();
    expect(screen.getByText("Shared by Mira · Mar 3 · in #design")).toBeInTheDocument();
    expect(screen.getByText("1 of 2")).toBeInTheDocument();
    expect(screen.getByText("There's no preview for this kind of file.")).toBeInTheDocument();
    expect(screen.getByText("Archive · 3 MB · application/zip")).toBeInTheDocument();
  });

  it("steps with Left and Right, but not with a modifier, past the ends or inside a field", () => {
    const viewed = vi.fn();
    render(
      <Harness
        files={[archive, bigLog, archive]}
        onViewed={viewed}
        side={() => <input aria-label="Comment" />}
        sideOpen
      />,
    );
    key("ArrowLeft");
    expect(screen.getByText("1 of 3")).toBeInTheDocument();
    key("ArrowRight");
    expect(screen.getByText("2 of 3")).toBeInTheDocument();
    key("ArrowRight", { ctrlKey: true });
    key("ArrowRight", { shiftKey: true });
    key("ArrowRight", {}, screen.getByRole("textbox", { name: "Comment" }));
    expect(screen.getByText("2 of 3")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Next file (→)" }));
    expect(screen.getByText("3 of 3")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Next file (→)" })).not.toBeInTheDocument();
    // Each file shown is recorded as viewed, once.
    expect(viewed.mock.calls.map(([f]) => f.id)).toEqual(["f-3", "f-4", "f-3"]);
  });

  it("leaves Escape to an open select menu in the side panel, and closes otherwise", () => {
    function Side() {
      const [menu, setMenu] = useState(true);
      return menu ? (
        <div
          className="pm-select-menu"
          role="listbox"
          onKeyDown={() => setMenu(false)}
          tabIndex={0}
        >
          menu
        </div>
      ) : null;
    }
    render(<Harness files={[archive]} side={() => <Side />} sideOpen />);
    const menu = screen.getByRole("listbox");
    key("Escape", {}, menu);
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(screen.queryByRole("listbox")).not.toBeInTheDocument();
    key("Escape");
    expect(screen.getByText("closed")).toBeInTheDocument();
  });

  it("keeps Escape from inside an area that handles its own", () => {
    render(
      <Harness
        files={[archive]}
        side={() => <input data-own-escape aria-label="Search" />}
        sideOpen
      />,
    );
    key("Escape", {}, screen.getByRole("textbox", { name: "Search" }));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
  });

  it("closes when the empty stage is clicked", () => {
    render(<Harness files={[archive]} />);
    fireEvent.click(
      screen.getByText("There's no preview for this kind of file.").closest("[data-empty-stage]")!,
    );
    expect(screen.getByText("closed")).toBeInTheDocument();
  });

  it("says a text file over 2 MiB is too large, without fetching it", () => {
    render(<Harness files={[bigLog]} />);
    expect(screen.getByText("It's too large to preview here.")).toBeInTheDocument();
    expect(fetched).toEqual([]);
  });

  it("retries a refused load through a fresh address", async () => {
    answers.set(notes.url!, { status: 403 });
    answers.set("https://files.test/f-2?sig=2", { status: 200, body: "hello there\n" });
    const refresh = vi.fn(async () => "https://files.test/f-2?sig=2");
    render(<Harness files={[notes]} refresh={refresh} />);
    expect(await screen.findByText("This link has expired.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("hello there")).toBeInTheDocument();
    expect(refresh).toHaveBeenCalledWith("f-2");
    expect(fetched).toEqual([notes.url, "https://files.test/f-2?sig=2"]);
  });

  it("stops retrying when the file is gone", async () => {
    let settle: (value: string | null) => void = () => undefined;
    const refresh = vi.fn(() => new Promise<string | null>((done) => (settle = done)));
    render(<Harness files={[notes]} refresh={refresh} />);
    expect(
      await screen.findByText("This file was removed, or it's gone from storage."),
    ).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(screen.getByRole("button", { name: "Trying…" })).toBeDisabled();
    await act(async () => settle(null));
    expect(
      screen.getByText("This file was removed, or you can't open it any more."),
    ).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /Try again|Trying/ })).not.toBeInTheDocument();
  });

  it("shows a short notice after copying the name, cleared after 2.4 s", async () => {
    vi.useFakeTimers();
    const copy = vi.fn().mockResolvedValueOnce(true).mockResolvedValueOnce(false);
    render(
      <ClipboardProvider copy={copy}>
        <Harness files={[archive]} />
      </ClipboardProvider>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Copy name" }));
    await act(async () => {});
    expect(copy).toHaveBeenCalledWith("backup.zip");
    expect(screen.getByRole("status")).toHaveTextContent("Name copied");
    act(() => vi.advanceTimersByTime(2399));
    expect(screen.getByRole("status")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole("status")).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Copy name" }));
    await act(async () => {});
    expect(screen.getByRole("status")).toHaveTextContent("Couldn't copy the name");
  });

  it("toggles the side panel, labelled with the comment count or Discuss", () => {
    render(
      <Harness
        files={[{ ...archive, comments: 3 }, archive]}
        side={(file) => <p>tabs for {file.name}</p>}
      />,
    );
    const toggle = screen.getByRole("button", { name: "3" });
    expect(toggle).toHaveAttribute("title", "Discussion, versions and public links");
    expect(screen.queryByText("tabs for backup.zip")).not.toBeInTheDocument();
    fireEvent.click(toggle);
    expect(screen.getByText("tabs for backup.zip")).toBeInTheDocument();
    key("ArrowRight");
    expect(screen.getByRole("button", { name: "Discuss" })).toHaveAttribute("aria-pressed", "true");
  });
});

describe("ImageViewer", () => {
  it("zooms with the keys and a click, and pans by the drag divided by the zoom", () => {
    render(<Harness files={[picture]} />);
    const img = screen.getByRole("img", { name: "photo.png" });
    key("+");
    expect(screen.getByRole("button", { name: "125%" })).toBeInTheDocument();
    key("0");
    expect(screen.getByRole("button", { name: "Fit" })).toBeInTheDocument();
    // A click without dragging: fit to 2x.
    fireEvent.pointerDown(img, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerUp(img, { clientX: 11, clientY: 11 });
    expect(img).toHaveAttribute("data-zoom", "2");
    fireEvent.pointerDown(img, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(img, { clientX: 30, clientY: 0 });
    fireEvent.pointerUp(img, { clientX: 30, clientY: 0 });
    expect(img).toHaveAttribute("data-zoom", "2");
    expect(img.style.transform).toBe("scale(2) translate(10px, -5px)");
    // Back to fit recentres.
    fireEvent.click(screen.getByRole("button", { name: "200%" }));
    expect(img.style.transform).toBe("scale(1) translate(0px, 0px)");
  });
});
