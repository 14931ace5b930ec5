import { ApiError } from "../../lib/api/errors";
import { RELEASE_LINK_MS } from "../../desktop/wrappers";
import { exportUsage, type ExportDeps } from "./export";

const query = { scope: "workspace" as const, from: "2025-02-01", to: "2025-02-28" };
const CSV = "started,agent,cost\n2025-02-03,Scout,1.20\n";

function deps(fields: Partial<ExportDeps> = {}) {
  return {
    client: {
      exportLink: vi.fn(async () => ({
        url: "https://team.example.com/x/usage.csv",
        filename: "usage.csv",
        runs: 3,
      })),
      exportCsv: vi.fn(async () => new Blob([CSV], { type: "text/csv" })),
    },
    openLink: vi.fn(),
    inShell: false,
    saveText: vi.fn(async () => "/home/mira/Downloads/pellmora-usage-2025-02-01-to-2025-02-28.csv"),
    toast: vi.fn(),
    ...fields,
  };
}

const linkRefused = () => vi.fn(async () => Promise.reject(new ApiError("Not found.", 404)));

let clicked: { href: string; download: string }[];
beforeEach(() => {
  vi.useFakeTimers();
  clicked = [];
  URL.createObjectURL = vi.fn(() => "blob:usage");
  URL.revokeObjectURL = vi.fn();
  vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (
    this: HTMLAnchorElement,
  ) {
    clicked.push({ href: this.href, download: this.download });
  });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

it("opens the server's link and says what downloads", async () => {
  const d = deps();
  await exportUsage(query, d);
  expect(d.openLink).toHaveBeenCalledWith("https://team.example.com/x/usage.csv");
  expect(d.toast).toHaveBeenCalledWith("Exporting 3 runs: your browser downloads usage.csv.");
  expect(d.client.exportCsv).not.toHaveBeenCalled();
});

it("falls back to a temporary download link in a browser, released after 10 s", async () => {
  const d = deps({});
  d.client.exportLink = linkRefused();
  await exportUsage(query, d);
  expect(clicked).toEqual([
    { href: "blob:usage", download: "pellmora-usage-2025-02-01-to-2025-02-28.csv" },
  ]);
  expect(d.saveText).not.toHaveBeenCalled();
  vi.advanceTimersByTime(RELEASE_LINK_MS - 1);
  expect(URL.revokeObjectURL).not.toHaveBeenCalled();
  vi.advanceTimersByTime(1);
  expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:usage");
});

it("saves into Downloads inside the shell, where a temporary link does nothing", async () => {
  const d = deps({ inShell: true });
  d.client.exportLink = linkRefused();
  await exportUsage(query, d);
  expect(d.saveText).toHaveBeenCalledWith("pellmora-usage-2025-02-01-to-2025-02-28.csv", CSV);
  expect(clicked).toEqual([]);
  expect(d.toast).toHaveBeenCalledWith(
    "Saved to /home/mira/Downloads/pellmora-usage-2025-02-01-to-2025-02-28.csv.",
  );
});

it.each([
  ["the download is refused", false, new Error("Couldn't export (403)."), null],
  ["the shell can't save", true, null, new Error("That's too big to save here.")],
])("toasts the failure when %s", async (_, inShell, csvError, saveError) => {
  const d = deps({ inShell });
  d.client.exportLink = linkRefused();
  if (csvError) d.client.exportCsv = vi.fn(async () => Promise.reject(csvError));
  if (saveError) d.saveText = vi.fn(async () => Promise.reject(saveError));
  await exportUsage(query, d);
  expect(d.toast).toHaveBeenCalledWith((csvError ?? saveError)!.message, { tone: "danger" });
});
