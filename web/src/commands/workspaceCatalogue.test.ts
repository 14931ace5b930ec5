// @vitest-environment node
import {
  CATALOGUE_LIFETIME_MS,
  ensureCatalogue,
  readCatalogue,
  reloadCatalogue,
  resetCatalogues,
  subscribeCatalogue,
} from "./workspaceCatalogue";
import { EMPTY_CATALOGUE, type Catalogue } from "./types";

const withSkill = (name: string): Catalogue => ({
  ...EMPTY_CATALOGUE,
  skills: [{ name, description: "", agentIds: [] }],
});

function source(workspaceId: string, answers: (Catalogue | Error)[]) {
  const catalog = vi.fn(async () => {
    const next = answers.shift();
    if (!next || next instanceof Error) throw next ?? new Error("No answer.");
    return next;
  });
  return { server: "https://team.example", workspaceId, catalog };
}

beforeEach(() => {
  resetCatalogues();
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 9, 14, 10));
});
afterEach(() => vi.useRealTimers());

const KEY = "https://team.example|w-1";

describe("the catalogue cache", () => {
  it("is empty until it loads, then reads again only after a minute", async () => {
    const s = source("w-1", [withSkill("one"), withSkill("two")]);
    expect(readCatalogue(KEY)).toBe(EMPTY_CATALOGUE);
    await ensureCatalogue(s);
    expect(readCatalogue(KEY).skills[0]?.name).toBe("one");

    vi.advanceTimersByTime(CATALOGUE_LIFETIME_MS - 1);
    await ensureCatalogue(s);
    expect(s.catalog).toHaveBeenCalledTimes(1);

    vi.advanceTimersByTime(1);
    await ensureCatalogue(s);
    expect(s.catalog).toHaveBeenCalledTimes(2);
    expect(readCatalogue(KEY).skills[0]?.name).toBe("two");
  });

  it("keeps one entry per server and workspace, and one read at a time", async () => {
    const a = source("w-1", [withSkill("a")]);
    const b = source("w-2", [withSkill("b")]);
    await Promise.all([ensureCatalogue(a), ensureCatalogue(a), ensureCatalogue(b)]);
    expect(a.catalog).toHaveBeenCalledTimes(1);
    expect(readCatalogue(KEY).skills[0]?.name).toBe("a");
    expect(readCatalogue("https://team.example|w-2").skills[0]?.name).toBe("b");
  });

  it("keeps the last catalogue when a read fails, and tries again next time", async () => {
    const s = source("w-1", [withSkill("kept"), new Error("offline"), withSkill("back")]);
    await ensureCatalogue(s);
    vi.advanceTimersByTime(CATALOGUE_LIFETIME_MS);
    await ensureCatalogue(s);
    expect(readCatalogue(KEY).skills[0]?.name).toBe("kept");
    await ensureCatalogue(s);
    expect(readCatalogue(KEY).skills[0]?.name).toBe("back");
  });

  it("drops a fresh entry and reads again when a command remembered a choice", async () => {
    const s = source("w-1", [withSkill("before"), withSkill("after")]);
    const heard = vi.fn();
    subscribeCatalogue(KEY, heard);
    await ensureCatalogue(s);
    await reloadCatalogue(s);
    expect(s.catalog).toHaveBeenCalledTimes(2);
    expect(readCatalogue(KEY).skills[0]?.name).toBe("after");
    expect(heard).toHaveBeenCalledTimes(2);
  });

  it("lets only the latest read store its answer", async () => {
    let release: (c: Catalogue) => void = () => {};
    const slow = new Promise<Catalogue>((resolve) => (release = resolve));
    const s = {
      server: "https://team.example",
      workspaceId: "w-1",
      catalog: vi.fn().mockReturnValueOnce(slow).mockResolvedValueOnce(withSkill("new")),
    };
    const first = ensureCatalogue(s);
    await reloadCatalogue(s);
    release(withSkill("old"));
    await first;
    expect(readCatalogue(KEY).skills[0]?.name).toBe("new");
  });
});
