// @vitest-environment node
import { PagedFiles } from "./paged";
import type { FilesPage as FileListAnswer, LibraryFile } from "../client";

interface Asked {
  cursor: string | null;
  resolve(answer: FileListAnswer): void;
  reject(error: Error): void;
}

function setup() {
  const asked: Asked[] = [];
  const list = new PagedFiles(
    (cursor) =>
      new Promise<FileListAnswer>((resolve, reject) => asked.push({ cursor, resolve, reject })),
  );
  return { list, asked };
}

const files = (...ids: string[]): LibraryFile[] => ids.map((id) => ({ id, name: `${id}.txt` }));
const ids = (list: PagedFiles) => list.getSnapshot().files.map((f) => f.id);

describe("a paged list of files", () => {
  it("adds the next page behind the cursor, once, and shows a moved file once", async () => {
    const { list, asked } = setup();
    void list.reload();
    asked[0]!.resolve({ files: files("a", "b"), next: "c1", counts: { all: 3, private: 0 } });
    await Promise.resolve();
    expect(ids(list)).toEqual(["a", "b"]);

    void list.more();
    void list.more(); // already loading: not asked twice
    expect(asked.map((a) => a.cursor)).toEqual([null, "c1"]);
    asked[1]!.resolve({ files: files("b", "c"), next: null });
    await Promise.resolve();
    expect(ids(list)).toEqual(["a", "b", "c"]);
    // The counts stay the first page's.
    expect(list.getSnapshot().first?.counts).toEqual({ all: 3, private: 0 });

    void list.more(); // no cursor left
    expect(asked).toHaveLength(2);
  });

  it("drops an older answer that arrives after a newer request", async () => {
    const { list, asked } = setup();
    void list.reload(); // "alp"
    void list.reload(); // "alpha"
    asked[1]!.resolve({ files: files("new"), next: null });
    await Promise.resolve();
    asked[0]!.resolve({ files: files("old"), next: "x" });
    await Promise.resolve();
    expect(ids(list)).toEqual(["new"]);
    expect(list.getSnapshot().next).toBeNull();
  });

  it("drops a next page asked for before a reload", async () => {
    const { list, asked } = setup();
    void list.reload();
    asked[0]!.resolve({ files: files("a"), next: "c1" });
    await Promise.resolve();
    void list.more();
    void list.reload();
    asked[1]!.resolve({ files: files("stale"), next: "c2" });
    asked[2]!.resolve({ files: files("b"), next: null });
    await Promise.resolve();
    await Promise.resolve();
    expect(ids(list)).toEqual(["b"]);
  });

  it("keeps what it has when a page fails, and tries that page again", async () => {
    const { list, asked } = setup();
    void list.reload();
    asked[0]!.resolve({ files: files("a"), next: "c1" });
    await Promise.resolve();
    void list.more();
    asked[1]!.reject(new Error("The server answered 500."));
    await Promise.resolve();
    await Promise.resolve();
    expect(list.getSnapshot()).toMatchObject({ error: "The server answered 500.", loading: false });
    expect(ids(list)).toEqual(["a"]);
    void list.more(); // a failed list waits for "Try again"
    expect(asked).toHaveLength(2);
    void list.retry();
    expect(asked[2]!.cursor).toBe("c1");
    asked[2]!.resolve({ files: files("b"), next: null });
    await Promise.resolve();
    expect(ids(list)).toEqual(["a", "b"]);
    expect(list.getSnapshot().error).toBeNull();
  });

  it("replaces and drops a file in place", async () => {
    const { list, asked } = setup();
    void list.reload();
    asked[0]!.resolve({ files: files("a", "b"), next: null });
    await Promise.resolve();
    list.replace({ id: "b", name: "renamed.txt" });
    list.replace({ id: "zz", name: "not here" });
    list.drop("a");
    expect(list.getSnapshot().files).toEqual([{ id: "b", name: "renamed.txt" }]);
  });
});
