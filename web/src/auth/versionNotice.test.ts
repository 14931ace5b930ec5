// @vitest-environment node
import { FEATURES } from "../lib/api/features";
import { NO_DOWNLOAD, runAppUpdate, versionNoticeModel, type AppUpdater } from "./versionNotice";

const all = FEATURES.map((f) => f.name);
const ws = (serverVersion: string | undefined, features = all) => ({
  name: "Atlas",
  serverVersion,
  capabilities: { features },
});

describe("versionNoticeModel", () => {
  it("makes a quiet, dismissible notice for a slightly newer server", () => {
    expect(versionNoticeModel(ws("0.6.10"), false)).toEqual({
      key: "app-older:0.6.9:0.6.10",
      direction: "app-older",
      small: true,
      title: "Pellmora 0.6.10 is available",
      detail: "Installed: 0.6.9 · Server: 0.6.10",
      closeLabel: "Not for this version",
      serverVersion: "0.6.10",
    });
  });

  it.each([
    {
      owner: false,
      detail:
        "Atlas's server runs 0.5.0, this app is 0.6.9. Ask a workspace owner to update the server.",
    },
    { owner: true, detail: "Atlas's server runs 0.5.0, this app is 0.6.9." },
  ])("tells an older server's people to update it (owner: $owner)", ({ owner, detail }) => {
    expect(versionNoticeModel(ws("0.5.0"), owner)).toMatchObject({
      key: "app-newer:0.6.9:0.5.0",
      small: false,
      title: "Atlas's server needs an update",
      detail,
      closeLabel: "Later",
    });
  });

  it("treats a server without a version as older only when it lacks a flag", () => {
    expect(versionNoticeModel(ws(undefined), true)).toBeNull();
    expect(versionNoticeModel(ws(undefined, all.slice(1)), true)).toMatchObject({
      key: "app-newer:0.6.9:old",
      detail: "Atlas's server runs an older Pellmora, this app is 0.6.9.",
    });
  });

  it.each(["0.6.9", "garbage"])("says nothing for %j", (version) => {
    expect(versionNoticeModel(ws(version, all.slice(2)), false)).toBeNull();
  });
});

describe("runAppUpdate", () => {
  const updater = (over: Partial<AppUpdater>): AppUpdater => ({
    setup: async () => null,
    checkAndInstall: vi.fn(async () => {}),
    findDownload: async () => null,
    openUrl: vi.fn(async () => {}),
    ...over,
  });

  it("installs when this copy can update itself", async () => {
    const u = updater({ setup: async () => ({ devBuild: false }) });
    await expect(runAppUpdate(u)).resolves.toBeNull();
    expect(u.checkAndInstall).toHaveBeenCalled();
    expect(u.openUrl).not.toHaveBeenCalled();
  });

  it("opens this computer's download for a development build", async () => {
    const u = updater({
      setup: async () => ({ devBuild: true }),
      findDownload: async () => "https://x/p.deb",
    });
    await expect(runAppUpdate(u)).resolves.toBeNull();
    expect(u.openUrl).toHaveBeenCalledWith("https://x/p.deb");
    expect(u.checkAndInstall).not.toHaveBeenCalled();
  });

  it("says so when there is no download, and passes failures on as text", async () => {
    await expect(runAppUpdate(updater({}))).resolves.toBe(NO_DOWNLOAD);
    const failing = updater({
      setup: async () => ({}),
      checkAndInstall: async () => Promise.reject(new Error("Signature mismatch.")),
    });
    await expect(runAppUpdate(failing)).resolves.toBe("Signature mismatch.");
  });
});
