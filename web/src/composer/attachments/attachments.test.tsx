import { act, render, renderHook, screen, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { NO_FILE_STORAGE } from "../../emoji";
import type { FileRecord } from "../../messages";
import { FilePickerContext, type FilePicker } from "./context";
import { FILES_DROPPED_EVENT, takesDrop, type FilesDropped } from "./drop";
import {
  CLIP_ALONE,
  SENDING_PAUSED,
  TOO_MANY_FILES,
  namePasted,
  overLimitText,
  pastedName,
} from "./rules";
import { shareFiles } from "./shareQueue";
import { useAttachments, type AttachmentOptions } from "./useAttachments";

const NOW = new Date(2026, 9, 14, 9, 5, 7);

const file = (name: string, size = 10, type = "text/plain") =>
  new File([new Uint8Array(size)], name, { type });

function unreadable(name: string): File {
  const f = file(name);
  Object.defineProperty(f, "arrayBuffer", { value: () => Promise.reject(new Error("gone")) });
  return f;
}

const record = (id: string, name = `${id}.pdf`): FileRecord => ({ id, name, size: 100 });

let urls: string[];
let revoked: string[];
beforeEach(() => {
  urls = [];
  revoked = [];
  let n = 0;
  URL.createObjectURL = vi.fn(() => {
    const url = `blob:thumb-${++n}`;
    urls.push(url);
    return url;
  });
  URL.revokeObjectURL = vi.fn((url: string) => void revoked.push(url));
});

const settle = () => act(async () => {});

function mount(
  options: Partial<AttachmentOptions> = {},
  wrapper?: (p: { children: ReactNode }) => ReactNode,
) {
  return renderHook(
    (props: Partial<AttachmentOptions>) =>
      useAttachments({ allowAttach: true, maxUploadBytes: 0, now: () => NOW, ...props }),
    { initialProps: options, wrapper },
  );
}

describe("pasted file names", () => {
  it.each([
    [{ name: "", type: "image/png" }, 0, "Pasted image 2026-10-14 09.05.07.png"],
    [{ name: "image.png", type: "image/jpeg" }, 0, "Pasted image 2026-10-14 09.05.07.jpg"],
    [{ name: "image.png", type: "image/png" }, 2, "Pasted image 2026-10-14 09.05.07 (3).png"],
    [{ name: "", type: "image/webp" }, 1, "Pasted image 2026-10-14 09.05.07 (2).webp"],
    [{ name: "", type: "" }, 0, "Pasted image 2026-10-14 09.05.07.png"],
    [{ name: "", type: "image/svg+xml" }, 0, "Pasted image 2026-10-14 09.05.07.svg"],
    [{ name: "report.pdf", type: "application/pdf" }, 0, "report.pdf"],
    [{ name: "Image.png", type: "image/png" }, 0, "Image.png"],
  ])("%j (#%d) is named %j", (f, nth, expected) => {
    expect(pastedName(f, NOW, nth)).toBe(expected);
  });

  it("counts only the unnamed files of one paste", () => {
    const named = namePasted(
      [file("notes.txt"), file("image.png", 5, "image/png"), file("", 5, "image/png")],
      NOW,
    );
    expect(named.map((f) => f.name)).toEqual([
      "notes.txt",
      "Pasted image 2026-10-14 09.05.07.png",
      "Pasted image 2026-10-14 09.05.07 (2).png",
    ]);
  });
});

describe("adding files", () => {
  it("takes ten of eleven and says why", async () => {
    const { result } = mount();
    act(() => result.current.addFiles(Array.from({ length: 11 }, (_, i) => file(`f${i}.txt`))));
    await settle();
    expect(result.current.files.map((f) => f.name)).toEqual(
      Array.from({ length: 10 }, (_, i) => `f${i}.txt`),
    );
    expect(result.current.error).toBe(TOO_MANY_FILES);
  });

  it("counts files still being read, so two quick adds can't pass ten", async () => {
    const { result } = mount();
    act(() => {
      result.current.addFiles(Array.from({ length: 6 }, (_, i) => file(`a${i}.txt`)));
      result.current.addFiles(Array.from({ length: 6 }, (_, i) => file(`b${i}.txt`)));
    });
    await settle();
    expect(result.current.files).toHaveLength(10);
    expect(result.current.error).toBe(TOO_MANY_FILES);
  });

  it("joins the reasons for what was left out, in order", async () => {
    const { result } = mount({ maxUploadBytes: 1024 * 1024 });
    const big = file("big.mov", 2 * 1024 * 1024);
    const bigger = file("bigger.mov", 3 * 1024 * 1024);
    const some = Array.from({ length: 11 }, (_, i) => file(`s${i}.txt`));
    act(() => result.current.addFiles([big, unreadable("shot.png"), ...some, bigger]));
    await settle();
    expect(result.current.error).toBe(
      [
        "big.mov and bigger.mov are over the 1 MB limit.",
        TOO_MANY_FILES,
        "Couldn't read shot.png. If it came from the screenshot thumbnail, wait a moment or " +
          "save it to a folder first, then attach it from there.",
      ].join(" "),
    );
    // The file that couldn't be read doesn't count: the next in line takes its place.
    expect(result.current.files.map((f) => f.name)).toEqual(some.slice(0, 10).map((f) => f.name));
    expect(overLimitText(["a.zip"], 5 * 1024 * 1024)).toBe("a.zip is over the 5 MB limit.");
  });

  it("keeps the bytes in memory", async () => {
    const { result } = mount();
    const original = file("a.txt", 3);
    act(() => result.current.addFiles([original]));
    await settle();
    const kept = result.current.files[0]!;
    expect(kept).not.toBe(original);
    expect([kept.name, kept.type, kept.size]).toEqual(["a.txt", "text/plain", 3]);
  });

  it("names pasted pictures", async () => {
    const { result } = mount();
    act(() => result.current.addFiles([file("image.png", 4, "image/png")], true));
    await settle();
    expect(result.current.files[0]!.name).toBe("Pasted image 2026-10-14 09.05.07.png");
  });

  it.each([
    [false, NO_FILE_STORAGE],
    [true, SENDING_PAUSED],
  ])("says why when attaching is off (storage %s)", async (storage, reason) => {
    const { result } = mount({ allowAttach: false, storage });
    expect(result.current.blocked).toBe(reason);
    act(() => result.current.addFiles([file("a.txt")]));
    act(() => result.current.addExisting([record("f1")]));
    await settle();
    expect(result.current.hasAny).toBe(false);
    expect(result.current.error).toBe(reason);
  });

  it("drops reads that finish after the box was cleared", async () => {
    const { result } = mount();
    act(() => {
      result.current.addFiles([file("late.txt")]);
      result.current.clear();
    });
    await settle();
    expect(result.current.files).toEqual([]);
    expect(result.current.error).toBeNull();
  });
});

describe("files already in the workspace and clips", () => {
  it("adds each file once and counts new files toward ten", async () => {
    const { result } = mount();
    act(() => result.current.addExisting([record("a"), record("a"), record("b")]));
    act(() => result.current.addExisting([record("b"), record("c")]));
    expect(result.current.existing.map((f) => f.id)).toEqual(["a", "b", "c"]);
    act(() => result.current.addFiles(Array.from({ length: 6 }, (_, i) => file(`n${i}.txt`))));
    await settle();
    act(() => result.current.addExisting([record("d"), record("e")]));
    expect(result.current.existing.map((f) => f.id)).toEqual(["a", "b", "c", "d"]);
    expect(result.current.error).toBe(TOO_MANY_FILES);
  });

  it("lets a clip go out on its own", async () => {
    const { result } = mount();
    act(() => result.current.addFiles([file("a.png", 4, "image/png")]));
    await settle();
    act(() => result.current.addExisting([record("x")]));
    const clip = file("Voice message 2026-10-14 09.05.m4a", 50, "audio/mp4");
    act(() => result.current.setClip(clip));
    expect([result.current.files, result.current.existing, result.current.outgoing]).toEqual([
      [],
      [],
      [clip],
    ]);
    expect(revoked).toEqual(["blob:thumb-1"]);
    act(() => result.current.addFiles([file("b.txt")]));
    await settle();
    expect(result.current.error).toBe(CLIP_ALONE);
    expect(result.current.files).toEqual([]);
  });

  it("asks the workspace finder for what is still free, else nothing is picked", async () => {
    const pick = vi.fn<FilePicker["pick"]>(async () => ({
      uploads: [file("up.txt")],
      files: [record("r1")],
    }));
    const { result } = mount({}, ({ children }) => (
      <FilePickerContext.Provider value={{ pick }}>{children}</FilePickerContext.Provider>
    ));
    act(() => result.current.addFiles([file("a.txt"), file("b.txt")]));
    await settle();
    act(() => result.current.attach());
    await settle();
    expect(pick).toHaveBeenCalledWith(8);
    expect(result.current.files.map((f) => f.name)).toEqual(["a.txt", "b.txt", "up.txt"]);
    expect(result.current.existing.map((f) => f.id)).toEqual(["r1"]);
  });
});

describe("chips", () => {
  function Chips(props: Partial<AttachmentOptions> & { files: File[]; fraction?: number }) {
    const { files, fraction, ...options } = props;
    const a = useAttachments({ allowAttach: true, maxUploadBytes: 0, ...options });
    return (
      <>
        <button onClick={() => a.addFiles(files)}>add</button>
        <button onClick={() => a.addExisting([record("r1", "plan.pdf")])}>existing</button>
        <button onClick={() => a.setProgress(fraction ?? null)}>progress</button>
        {a.chips}
      </>
    );
  }

  it("shows thumbnails, sizes, then each file's share while sending", async () => {
    const files = [file("photo.png", 800, "image/png"), file("notes.md", 200, "")];
    const { rerender, unmount } = render(<Chips files={files} fraction={0.5} />);
    act(() => screen.getByText("add").click());
    await settle();
    act(() => screen.getByText("existing").click());
    const list = screen.getByRole("list", { name: "Attachments" });
    const items = within(list).getAllByRole("listitem");
    expect(items[0]!.querySelector("img")!.getAttribute("src")).toBe("blob:thumb-1");
    expect(items[0]).toHaveTextContent("800 B");
    expect(items[2]).toHaveTextContent("plan.pdf · already in Pellmora");
    expect(items[2]).toHaveTextContent("In Pellmora");
    expect(within(items[0]!).getByRole("button", { name: "Remove photo.png" })).toBeTruthy();

    act(() => screen.getByText("progress").click());
    rerender(<Chips files={files} fraction={0.5} sending />);
    expect(items[0]).toHaveTextContent("62%");
    expect(items[1]).toHaveTextContent("Waiting");
    expect(screen.queryByRole("button", { name: /^Remove/ })).toBeNull();

    unmount();
    expect(revoked).toEqual(["blob:thumb-1"]);
  });

  it("revokes a thumbnail when its chip is removed", async () => {
    render(<Chips files={[file("a.gif", 3, "image/gif"), file("b.txt")]} />);
    act(() => screen.getByText("add").click());
    await settle();
    act(() => screen.getByRole("button", { name: "Remove a.gif" }).click());
    expect(revoked).toEqual(["blob:thumb-1"]);
    expect(screen.queryByText("a.gif")).toBeNull();
    expect(urls).toHaveLength(1);
  });
});

describe("shares and drops", () => {
  it("takes files queued before it opened, then each share for its own target", () => {
    shareFiles("room:r1", [record("q1")]);
    shareFiles("room:r2", [record("other")]);
    const { result } = mount({ shareTargetId: "room:r1" });
    expect(result.current.existing.map((f) => f.id)).toEqual(["q1"]);
    act(() => shareFiles("room:r1", [record("q1"), record("q2")]));
    act(() => shareFiles("room:r3", [record("q3")]));
    expect(result.current.existing.map((f) => f.id)).toEqual(["q1", "q2"]);
    // The other target's files still wait for their composer.
    const other = mount({ shareTargetId: "room:r2" });
    expect(other.result.current.existing.map((f) => f.id)).toEqual(["other"]);
  });

  function layout() {
    // Two columns as tall as the window, a short header above them.
    document.body.innerHTML = `
      <div id="header"><span id="title"></span></div>
      <div id="main"><div id="list"></div><div id="box"><div id="composer"></div></div></div>
      <div id="thread"><div id="reply"></div></div>`;
    const heights: Record<string, number> = { header: 50, main: 700, box: 80, thread: 700 };
    for (const [id, height] of Object.entries(heights)) {
      document.getElementById(id)!.getBoundingClientRect = () => ({ height }) as DOMRect;
    }
    return (id: string) => document.getElementById(id)!;
  }

  it.each([
    ["list", false, true],
    ["composer", false, true],
    ["reply", false, false],
    ["title", false, false],
    ["list", true, false],
  ])("a drop on #%s (taken already: %s) goes to the main composer: %s", (target, taken, want) => {
    const el = layout();
    const drop: FilesDropped = { files: [], target: el(target), taken };
    expect(takesDrop(el("composer"), drop, 1000)).toBe(want);
  });

  it("takes a window drop in its region and marks it taken", async () => {
    const el = layout();
    window.innerHeight = 1000;
    const { result } = mount();
    act(() => result.current.dropProps.ref(el("composer")));
    const drop = (target: string): FilesDropped => ({
      files: [file(`${target}.txt`)],
      target: el(target),
      taken: false,
    });
    const elsewhere = drop("reply");
    const here = drop("list");
    act(() => {
      window.dispatchEvent(new CustomEvent(FILES_DROPPED_EVENT, { detail: elsewhere }));
      window.dispatchEvent(new CustomEvent(FILES_DROPPED_EVENT, { detail: here }));
    });
    await settle();
    expect([elsewhere.taken, here.taken]).toEqual([false, true]);
    expect(result.current.files.map((f) => f.name)).toEqual(["list.txt"]);
  });

  it("takes nothing when it has no attachments at all", () => {
    const el = layout();
    window.innerHeight = 1000;
    shareFiles("room:edit", [record("e1")]);
    const { result } = mount({ shareTargetId: "room:edit", enabled: false });
    act(() => result.current.dropProps.ref(el("composer")));
    const here: FilesDropped = { files: [file("x.txt")], target: el("list"), taken: false };
    act(() => void window.dispatchEvent(new CustomEvent(FILES_DROPPED_EVENT, { detail: here })));
    expect([here.taken, result.current.hasAny]).toEqual([false, false]);
  });
});
