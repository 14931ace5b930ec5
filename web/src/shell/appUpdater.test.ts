import { fakeHost } from "../desktop/testing";
import { UpdateStore } from "../desktop/settings";
import { appUpdater, downloadPlatform } from "./appUpdater";

const SETUP = { version: "0.6.9", channel: "stable", development: false, unattended: false };
const UPDATE = { version: "0.7.0", current: "0.6.9", notes: null, date: null };

function store(found: unknown, inShell = true) {
  const host = fakeHost(inShell);
  host.answers.set("update_setup", () => ({ ...SETUP, platform: "linux-x86_64" }));
  host.answers.set("update_check", () => found);
  host.answers.set("update_install", () => null);
  return { host, store: new UpdateStore(host, () => ({ __pellmoraChannel: 1 })) };
}

describe("downloadPlatform", () => {
  it.each([
    ["the updater's own word", "linux-aarch64", "Mozilla/5.0 (X11; Linux x86_64)", "linux-aarch64"],
    ["a Linux browser", undefined, "Mozilla/5.0 (X11; Linux x86_64)", "linux-x86_64"],
    ["an ARM Linux browser", undefined, "Mozilla/5.0 (X11; Linux aarch64)", "linux-aarch64"],
    ["Windows", undefined, "Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows-x86_64"],
    ["macOS", undefined, "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "darwin-aarch64"],
  ])("%s", (_name, platform, agent, expected) => {
    expect(downloadPlatform(platform, agent)).toBe(expected);
  });
});

describe("appUpdater", () => {
  it("installs only what a check found", async () => {
    const found = store(UPDATE);
    await appUpdater(found.store).checkAndInstall();
    expect(found.host.calls.map((c) => c.cmd)).toEqual([
      "update_setup",
      "update_check",
      "update_install",
    ]);

    const latest = store(null);
    await appUpdater(latest.store).checkAndInstall();
    expect(latest.host.calls.map((c) => c.cmd)).not.toContain("update_install");
  });

  it("finds this computer's download in the manifest and opens it", async () => {
    const opened: string[] = [];
    const manifest = {
      components: {
        desktop: {
          version: "0.7.0",
          platforms: { "linux-x86_64": { deb: { url: "https://dl.example/p.deb" } } },
        },
      },
    };
    const fetcher = vi.fn(async () => new Response(JSON.stringify(manifest)));
    const updater = appUpdater(store(null, false).store, fetcher, (u) => opened.push(u));
    const url = await updater.findDownload();
    expect(url).toBe("https://dl.example/p.deb");
    await updater.openUrl(url!);
    expect(opened).toEqual(["https://dl.example/p.deb"]);
  });
});
