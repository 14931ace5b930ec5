import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeHost } from "./testing";
import { homeRelative, NativeWrappers, sessionCommand } from "./wrappers";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("sessionCommand", () => {
  const id = "0f3a9c2e-41b7-4d1e-9a6b-2c8e5f7d1a04";
  it.each([
    [
      { mode: "resume", id: "abc123", workdir: "C:\\work" },
      "cd 'C:\\work'; claude --resume abc123",
    ],
    [
      { mode: "resume", id, workdir: "/home/a", runtime: "codex" },
      `cd '/home/a' && codex resume ${id}`,
    ],
    [{ mode: "attach", id: "a1b2c3", workdir: "/tmp" }, "cd '/tmp' && claude attach a1b2c3"],
    [
      { mode: "attach", id: "a1b2c3", workdir: "/tmp", runtime: "codex" },
      "cd '/tmp' && codex resume --remote unix:// a1b2c3",
    ],
    [
      { mode: "resume", id: "abcdef", workdir: "/it's" },
      "cd '/it'\\''s' && claude --resume abcdef",
    ],
    [
      { mode: "resume", id: "abcdef", workdir: "\\\\srv\\o'k" },
      "cd '\\\\srv\\o''k'; claude --resume abcdef",
    ],
    [{ mode: "resume", id: "$(id)", workdir: "/w" }, null],
    [{ mode: "resume", id: "abc12; rm -rf ~", workdir: "/w" }, null],
    [{ mode: "resume", id: "abc12", workdir: "/w" }, null],
    [{ mode: "resume", id: `${id}0`, workdir: "/w" }, null],
    [{ mode: "resume", id: "abcdef", workdir: "/w\n; rm -rf ~" }, null],
    [{ mode: "resume", id: "abcdef", workdir: "/w\u009b" }, null],
    [{ mode: "resume", id: "abcdef", workdir: "  " }, null],
  ])("%o", (target, line) => {
    expect(sessionCommand(target)).toBe(line);
  });
});

describe("homeRelative", () => {
  it.each([
    ["/home/ana", "~"],
    ["/home/ana/code/app", "~/code/app"],
    ["/home/anabel", "/home/anabel"],
    ["/srv/x", "/srv/x"],
  ])("%s", (chosen, shown) => expect(homeRelative(chosen, "/home/ana")).toBe(shown));
});

describe("in the desktop shell", () => {
  it("opens only web and mail links through the opener plugin", () => {
    const host = fakeHost();
    host.answers.set("plugin:opener|open_url", () => null);
    const w = new NativeWrappers(host);
    w.openLink("HTTPS://example.com");
    w.openLink("mailto:a@b.c");
    w.openLink("javascript:alert(1)");
    w.openLink("file:///etc/passwd");
    expect(host.calls.map((c) => c.args)).toEqual([
      { url: "HTTPS://example.com" },
      { url: "mailto:a@b.c" },
    ]);
  });

  it("copies through the clipboard plugin, else the browser clipboard", async () => {
    const writeText = vi.fn(() => Promise.resolve());
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    const host = fakeHost();
    const w = new NativeWrappers(host);
    host.answers.set("plugin:clipboard|write_text", () => null);
    expect(await w.copyText("a")).toBe(true);
    expect(writeText).not.toHaveBeenCalled();
    host.answers.delete("plugin:clipboard|write_text");
    expect(await w.copyText("b")).toBe(true);
    expect(writeText).toHaveBeenCalledWith("b");
  });

  it("reads the clipboard's picture as an unnamed PNG, null when there is none", async () => {
    const host = fakeHost();
    const w = new NativeWrappers(host);
    const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0xff, 0x80];
    host.answers.set("plugin:clipboard|read_image", () => btoa(String.fromCharCode(...png)));
    const file = await w.clipboardPicture();
    expect(file).toBeInstanceOf(File);
    expect([file!.name, file!.type, file!.size]).toEqual(["", "image/png", png.length]);
    expect([...new Uint8Array(await file!.arrayBuffer())]).toEqual(png);

    host.answers.set("plugin:clipboard|read_image", () => null);
    expect(await w.clipboardPicture()).toBeNull();

    const refusal = "The picture on the clipboard is too large to paste (over 25 MB).";
    host.answers.set("plugin:clipboard|read_image", () => {
      throw new Error(refusal);
    });
    await expect(w.clipboardPicture()).rejects.toThrow(refusal);
  });

  it("saves text natively and passes the native error on", async () => {
    const host = fakeHost();
    const w = new NativeWrappers(host);
    host.answers.set("save_download", () => "/home/a/Downloads/notes.md");
    expect(await w.saveText("notes.md", "# hi")).toBe("/home/a/Downloads/notes.md");
    host.answers.set("save_download", () => {
      throw new Error("The disk is full.");
    });
    await expect(w.saveText("notes.md", "# hi")).rejects.toThrow("The disk is full.");
  });

  it("asks the host name once per page and gives null on failure", async () => {
    const host = fakeHost();
    host.answers.set("local_hostname", () => "mira-laptop");
    const w = new NativeWrappers(host);
    expect(await w.hostName()).toBe("mira-laptop");
    expect(await w.hostName()).toBe("mira-laptop");
    expect(host.calls.filter((c) => c.cmd === "local_hostname")).toHaveLength(1);
    expect(await new NativeWrappers(fakeHost()).hostName()).toBeNull();
  });

  it("opens the folder picker at the expanded folder and shortens the answer", async () => {
    const host = fakeHost();
    host.answers.set("plugin:path|home_dir", () => "/home/ana/");
    host.answers.set("plugin:dialog|open", () => "/home/ana/code");
    const w = new NativeWrappers(host);
    expect(await w.chooseFolder(" ~/work ")).toBe("~/code");
    expect(host.calls.at(-1)!.args).toEqual({
      directory: true,
      title: "Choose the agent's folder",
      defaultPath: "/home/ana/work",
    });
    host.answers.set("plugin:dialog|open", () => null);
    expect(await w.chooseFolder("")).toBeNull();
    expect(host.calls.at(-1)!.args!.defaultPath).toBe("/home/ana");
  });

  it("takes the home folder literally, even with a $ in its name", async () => {
    const host = fakeHost();
    host.answers.set("plugin:path|home_dir", () => "/home/a$&b");
    host.answers.set("plugin:dialog|open", () => "/home/a$&b/x");
    const w = new NativeWrappers(host);
    expect(await w.chooseFolder("~/x")).toBe("~/x");
    expect(host.calls.at(-1)!.args!.defaultPath).toBe("/home/a$&b/x");
  });

  it("copies the session command when the native opener fails", async () => {
    vi.stubGlobal("navigator", { ...navigator, clipboard: undefined });
    const host = fakeHost();
    host.answers.set("open_in_claude_code", () => {
      throw new Error("Only on macOS.");
    });
    host.answers.set("plugin:clipboard|write_text", () => null);
    const w = new NativeWrappers(host);
    expect(await w.openSession({ mode: "resume", id: "abc123", workdir: "/w" })).toBe("copied");
    expect(host.calls[0]).toEqual({
      cmd: "open_in_claude_code",
      args: { mode: "resume", session: "abc123", cwd: "/w", runtime: "claude-code" },
    });
    expect(host.calls[1]!.args).toEqual({ text: "cd '/w' && claude --resume abc123" });
  });

  it("neither opens nor copies an unsafe session", async () => {
    const host = fakeHost();
    const w = new NativeWrappers(host);
    expect(await w.openSession({ mode: "resume", id: "x; reboot", workdir: "/w" })).toBe("failed");
    expect(await w.openSession({ mode: "resume", id: "abc123", workdir: "/w\n" })).toBe("failed");
    expect(host.calls).toEqual([]);
  });

  it("notifies with the system sound and the target, and a click opens the main window", async () => {
    const host = fakeHost();
    host.answers.set("plugin:notification|is_permission_granted", () => true);
    host.answers.set("plugin:notification|notify", () => null);
    host.answers.set("tray_open_main", () => null);
    const w = new NativeWrappers(host);
    const target = { kind: "settings" as const, tab: "account" };
    expect(await w.notify("Pellmora", "Hello", { systemSound: true, target })).toBe(true);
    expect(await w.notify("Again", "b")).toBe(true);
    const sent = host.calls.filter((c) => c.cmd === "plugin:notification|notify");
    expect(sent.map((c) => c.args)).toEqual([
      { title: "Pellmora", body: "Hello", sound: "message-new-instant", extra: target },
      { title: "Again", body: "b" },
    ]);
    expect(host.calls.filter((c) => c.cmd.endsWith("is_permission_granted"))).toHaveLength(1);
    host.emit("notification:clicked", { extra: target });
    expect(host.calls.at(-1)).toEqual({ cmd: "tray_open_main", args: { target } });
    expect(host.listeners.get("notification:clicked")!.size).toBe(1);
  });

  it("answers false and shows nothing when notifications are refused", async () => {
    const host = fakeHost();
    host.answers.set("plugin:notification|is_permission_granted", () => false);
    host.answers.set("plugin:notification|request_permission", () => "denied");
    const w = new NativeWrappers(host);
    expect(await w.notify("t", "b")).toBe(false);
    expect(host.calls.some((c) => c.cmd.endsWith("|notify"))).toBe(false);
  });

  it("sets and clears the badge, ignoring failures", () => {
    const host = fakeHost();
    const w = new NativeWrappers(host);
    w.setBadge(3);
    w.setBadge(0);
    expect(host.calls.map((c) => c.args)).toEqual([{ count: 3 }, { count: null }]);
  });
});

describe("in a plain browser", () => {
  const browser = () => new NativeWrappers(fakeHost(false));

  it("opens web links in a new tab without opener, and nothing else", () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    browser().openLink("https://example.com");
    browser().openLink("ftp://example.com");
    expect(open).toHaveBeenCalledTimes(1);
    expect(open).toHaveBeenCalledWith("https://example.com", "_blank", "noopener,noreferrer");
  });

  it("falls back to a hidden text area copy and gives focus back", async () => {
    vi.stubGlobal("navigator", { ...navigator, clipboard: undefined });
    const button = document.createElement("button");
    document.body.appendChild(button);
    button.focus();
    const exec = vi.fn(() => true);
    document.execCommand = exec;
    expect(await browser().copyText("hello")).toBe(true);
    expect(exec).toHaveBeenCalledWith("copy");
    expect(document.querySelector("textarea")).toBeNull();
    expect(document.activeElement).toBe(button);
    button.remove();
  });

  it("gives null for the native-only answers and makes no native call", async () => {
    const host = fakeHost(false);
    const w = new NativeWrappers(host);
    expect(await w.homeFolder()).toBeNull();
    expect(await w.hostName()).toBeNull();
    expect(await w.chooseFolder("~")).toBeNull();
    expect(await w.clipboardPicture()).toBeNull();
    w.setBadge(2);
    expect(host.calls).toEqual([]);
  });

  it("downloads saved text and answers null", async () => {
    const createObjectURL = vi.fn((_blob: Blob) => "blob:x");
    class FakeURL extends URL {
      static override createObjectURL = createObjectURL;
      static override revokeObjectURL = vi.fn();
    }
    vi.stubGlobal("URL", FakeURL);
    const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(() => {});
    expect(await browser().saveText("notes.md", "# hi")).toBeNull();
    expect(click).toHaveBeenCalled();
    expect(createObjectURL.mock.calls[0]![0].type).toBe("text/markdown");
  });

  it("is not allowed to notify without the notification API", async () => {
    vi.stubGlobal("Notification", undefined);
    expect(await browser().notificationsAllowed()).toBe(false);
  });

  it("answers false when the browser refuses to construct a notification", async () => {
    class PageOnlyNotification {
      static permission = "granted";
      constructor() {
        throw new TypeError(
          "Illegal constructor. Use ServiceWorkerRegistration.showNotification().",
        );
      }
    }
    vi.stubGlobal("Notification", PageOnlyNotification);
    await expect(browser().notify("Pellmora", "Hello")).resolves.toBe(false);
  });

  it("copies the session command instead of opening it", async () => {
    const writeText = vi.fn(() => Promise.resolve());
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    expect(await browser().openSession({ mode: "resume", id: "abc123", workdir: "C:\\work" })).toBe(
      "copied",
    );
    expect(writeText).toHaveBeenCalledWith("cd 'C:\\work'; claude --resume abc123");
  });
});

describe("the huddle pop-out's window", () => {
  const popup = () => ({ focus: vi.fn(), close: vi.fn() }) as unknown as Window;

  it.each([
    ["answers true", () => true, false],
    ["finds no window", () => false, true],
    [
      "fails",
      () => {
        throw new Error("no");
      },
      true,
    ],
  ])("focus when the shell %s", async (_name, answer, ownFocus) => {
    const host = fakeHost();
    host.answers.set("huddle_window_focus", answer);
    const win = popup();
    await new NativeWrappers(host).focusHuddleWindow(win);
    expect(host.calls.map((c) => c.cmd)).toEqual(["huddle_window_focus"]);
    expect(win.focus).toHaveBeenCalledTimes(ownFocus ? 1 : 0);
  });

  it("closes natively, falling back to the window's own close", async () => {
    const host = fakeHost();
    const win = popup();
    await new NativeWrappers(host).closeHuddleWindow(win);
    expect(host.calls.map((c) => c.cmd)).toEqual(["huddle_window_close"]);
    expect(win.close).toHaveBeenCalledTimes(1);

    host.answers.set("huddle_window_close", () => null);
    const other = popup();
    await new NativeWrappers(host).closeHuddleWindow(other);
    expect(other.close).not.toHaveBeenCalled();
  });

  it("outside the shell uses the window itself and calls nothing native", async () => {
    const host = fakeHost(false);
    const w = new NativeWrappers(host);
    const win = popup();
    await w.focusHuddleWindow(win);
    await w.closeHuddleWindow(win);
    w.openMainWindow();
    await w.zoomHuddleWindows(1.25);
    expect(win.focus).toHaveBeenCalled();
    expect(win.close).toHaveBeenCalled();
    expect(host.calls).toEqual([]);
  });

  it("brings the main window forward without a target", () => {
    const host = fakeHost();
    host.answers.set("tray_open_main", () => null);
    new NativeWrappers(host).openMainWindow();
    expect(host.calls).toEqual([{ cmd: "tray_open_main", args: { target: null } }]);
  });

  it("zooms only the huddle web views and shrugs off failures", async () => {
    const host = fakeHost();
    host.answers.set("plugin:webview|get_all_webviews", () => [
      { label: "main" },
      { label: "huddle-1" },
      { label: "huddle-2" },
    ]);
    host.answers.set("plugin:webview|set_webview_zoom", (args) => {
      if (args?.label === "huddle-2") throw new Error("gone");
      return null;
    });
    await new NativeWrappers(host).zoomHuddleWindows(1.25);
    expect(host.calls.slice(1).map((c) => c.args)).toEqual([
      { label: "huddle-1", value: 1.25 },
      { label: "huddle-2", value: 1.25 },
    ]);

    const bare = fakeHost();
    await expect(new NativeWrappers(bare).zoomHuddleWindows(1)).resolves.toBeUndefined();
  });
});
