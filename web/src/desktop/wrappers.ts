// The native services other areas use, each with its plain-browser fallback. One instance
// per page; tests build their own with a fake host.
import type { NavigationTarget } from "../lib/live";
import { errorText } from "../lib/native";
import { nativeHost, platformOf, pluginCommand, type DesktopHost, type Platform } from "./host";

const LINK = /^(https?|mailto):/i;

/** Copies with a hidden, read-only text area and the document's copy command. */
export function textAreaCopy(text: string): boolean {
  if (typeof document === "undefined") return false;
  const focused = document.activeElement as HTMLElement | null;
  const area = document.createElement("textarea");
  area.value = text;
  area.readOnly = true;
  Object.assign(area.style, {
    position: "fixed",
    top: "0",
    left: "0",
    opacity: "0",
    pointerEvents: "none",
  });
  document.body.appendChild(area);
  let ok: boolean;
  try {
    area.select();
    ok = document.execCommand("copy");
  } catch {
    ok = false;
  } finally {
    area.remove();
    focused?.focus?.();
  }
  return ok;
}

async function browserClipboard(text: string): Promise<boolean> {
  try {
    if (!navigator.clipboard?.writeText) return false;
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

export interface SessionTarget {
  mode: "attach" | "resume" | string;
  id: string;
  workdir: string;
  runtime?: string | null;
}

export function runtimeLabel(runtime: string | null | undefined): string {
  return runtime === "codex" ? "Codex" : "Claude Code";
}

const WINDOWS_PATH = /^([A-Za-z]:[\\/]|\\\\)/;

/**
 * What a session id may be: 6 to 36 hex digits and "-". It goes into the command line unquoted,
 * and the native opener refuses anything else too.
 */
export const SESSION_ID = /^[0-9A-Fa-f-]{6,36}$/;

// eslint-disable-next-line no-control-regex -- control characters are what it matches
const CONTROL_CHARACTER = /[\u0000-\u001f\u007f-\u009f]/;

/** Whether a target can be shown, copied or opened: a safe id and a folder on one clean line. */
export function isSafeSessionTarget(target: SessionTarget): boolean {
  const { id, workdir } = target;
  return (
    typeof id === "string" &&
    SESSION_ID.test(id) &&
    typeof workdir === "string" &&
    !!workdir.trim() &&
    !CONTROL_CHARACTER.test(workdir)
  );
}

/** The command line that continues a coding-agent session in its folder; null for an unsafe one. */
export function sessionCommand(target: SessionTarget): string | null {
  if (!isSafeSessionTarget(target)) return null;
  const codex = target.runtime === "codex";
  const command =
    target.mode === "attach"
      ? codex
        ? `codex resume --remote unix:// ${target.id}`
        : `claude attach ${target.id}`
      : codex
        ? `codex resume ${target.id}`
        : `claude --resume ${target.id}`;
  const dir = target.workdir;
  if (WINDOWS_PATH.test(dir)) return `cd '${dir.replaceAll("'", "''")}'; ${command}`;
  return `cd '${dir.replaceAll("'", "'\\''")}' && ${command}`;
}

export interface NotifyOptions {
  systemSound?: boolean;
  target?: NavigationTarget | null;
}

/** The sound-theme name the desktop plays for a notification. */
export function systemSoundName(platform: Platform): string {
  if (platform === "macos") return "Glass";
  if (platform === "windows") return "Default";
  return "message-new-instant";
}

/** The window event that jumps to a message (handled by the conversation view). */
export const JUMP_EVENT = "pellmora:jump";

/** How long a browser download's temporary link lives: long enough for the download to start. */
export const RELEASE_LINK_MS = 10_000;

/** A browser download of `blob` as `name` through a temporary link. Inside the shell it saves nothing. */
export function downloadBlob(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), RELEASE_LINK_MS);
}

export class NativeWrappers {
  readonly platform: Platform;
  private hostNameAnswer: Promise<string | null> | null = null;
  private allowed: Promise<boolean> | null = null;
  private clickHandler = false;

  constructor(private readonly host: DesktopHost = nativeHost) {
    this.platform = platformOf(host.userAgent);
  }

  get inShell(): boolean {
    return this.host.inShell;
  }

  private plugin(name: string, command: string, args?: Record<string, unknown>) {
    return this.host.invoke(pluginCommand(name, command), args);
  }

  openLink = (address: string): void => {
    if (!LINK.test(address)) return;
    if (this.host.inShell) {
      this.plugin("opener", "open_url", { url: address }).catch(() => {});
      return;
    }
    window.open(address, "_blank", "noopener,noreferrer");
  };

  copyText = async (text: string): Promise<boolean> => {
    if (this.host.inShell) {
      try {
        await this.plugin("clipboard", "write_text", { text });
        return true;
      } catch {
        // Fall back to the page's own ways.
      }
    }
    if (await browserClipboard(text)) return true;
    return textAreaCopy(text);
  };

  /**
   * The picture on the system clipboard as an unnamed PNG, for pastes the shell's web view
   * delivers empty; null outside the shell or when there's no picture. Native errors (a
   * picture too large, say) reach the caller.
   */
  clipboardPicture = async (): Promise<File | null> => {
    if (!this.host.inShell) return null;
    let encoded: unknown;
    try {
      encoded = await this.plugin("clipboard", "read_image");
    } catch (error) {
      throw new Error(errorText(error), { cause: error });
    }
    if (typeof encoded !== "string" || !encoded) return null;
    const binary = atob(encoded);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return new File([bytes], "", { type: "image/png" });
  };

  /** The saved file's path; in a browser a download and null. Native errors reach the caller. */
  saveText = async (name: string, contents: string): Promise<string | null> => {
    if (this.host.inShell) {
      try {
        return (await this.host.invoke("save_download", { name, contents })) as string;
      } catch (error) {
        throw new Error(errorText(error), { cause: error });
      }
    }
    downloadBlob(new Blob([contents], { type: "text/markdown" }), name);
    return null;
  };

  homeFolder = async (): Promise<string | null> => {
    if (!this.host.inShell) return null;
    try {
      const path = await this.plugin("path", "home_dir");
      return typeof path === "string" ? path : null;
    } catch {
      return null;
    }
  };

  /** Asked once per page load. */
  hostName = (): Promise<string | null> => {
    if (!this.host.inShell) return Promise.resolve(null);
    this.hostNameAnswer ??= this.host.invoke("local_hostname").then(
      (name) => (typeof name === "string" ? name : null),
      () => null,
    );
    return this.hostNameAnswer;
  };

  chooseFolder = async (current: string): Promise<string | null> => {
    if (!this.host.inShell) return null;
    const home = ((await this.homeFolder()) ?? "").replace(/[\\/]+$/, "");
    const trimmed = current.trim();
    const start = trimmed ? trimmed.replace(/^~(?=$|[\\/])/, () => home) : home;
    let chosen: unknown;
    try {
      chosen = await this.plugin("dialog", "open", {
        directory: true,
        title: "Choose the agent's folder",
        defaultPath: start || undefined,
      });
    } catch {
      return null;
    }
    if (typeof chosen !== "string") return null;
    return homeRelative(chosen, home);
  };

  openSession = async (target: SessionTarget): Promise<"opened" | "copied" | "failed"> => {
    const command = sessionCommand(target);
    if (command === null) return "failed";
    if (this.host.inShell) {
      try {
        await this.host.invoke("open_in_claude_code", {
          mode: target.mode,
          session: target.id,
          cwd: target.workdir,
          runtime: target.runtime || "claude-code",
        });
        return "opened";
      } catch {
        // Copy the command instead.
      }
    }
    return (await this.copyText(command)) ? "copied" : "failed";
  };

  /** Asked once per page load and remembered. */
  notificationsAllowed = (): Promise<boolean> => {
    this.allowed ??= this.askPermission();
    return this.allowed;
  };

  private async askPermission(): Promise<boolean> {
    if (this.host.inShell) {
      try {
        if ((await this.plugin("notification", "is_permission_granted")) === true) return true;
        return (await this.plugin("notification", "request_permission")) === "granted";
      } catch {
        return false;
      }
    }
    if (typeof Notification === "undefined") return false;
    if (Notification.permission === "granted") return true;
    try {
      return (await Notification.requestPermission()) === "granted";
    } catch {
      return false;
    }
  }

  notify = async (title: string, body: string, options: NotifyOptions = {}): Promise<boolean> => {
    if (!(await this.notificationsAllowed())) return false;
    const target = options.target ?? null;
    if (this.host.inShell) {
      this.listenForClicks();
      const args: Record<string, unknown> = { title, body };
      if (options.systemSound) args.sound = systemSoundName(this.platform);
      if (target) args.extra = target;
      try {
        await this.plugin("notification", "notify", args);
      } catch {
        return false;
      }
      return true;
    }
    let shown: Notification;
    try {
      shown = new Notification(title, { body, silent: !options.systemSound });
    } catch {
      // Some browsers only show notifications through a service worker.
      return false;
    }
    shown.onclick = () => {
      window.focus();
      if (target?.kind === "message") {
        const { roomId, messageId, parentId } = target;
        window.dispatchEvent(
          new CustomEvent(JUMP_EVENT, { detail: { roomId, messageId, parentId } }),
        );
      }
    };
    return true;
  };

  // A clicked notification brings the main window forward; the shell then sends the target
  // back as "tray:navigate".
  private listenForClicks(): void {
    if (this.clickHandler) return;
    this.clickHandler = true;
    this.host.listen("notification:clicked", (payload) => {
      const extra = (payload as { extra?: unknown } | null)?.extra ?? null;
      this.host.invoke("tray_open_main", { target: extra }).catch(() => {});
    });
  }

  /** Brings the huddle pop-out forward; its own focus when the shell can't. */
  focusHuddleWindow = async (win: Window): Promise<void> => {
    if (this.host.inShell) {
      try {
        if ((await this.host.invoke("huddle_window_focus")) !== false) return;
      } catch {
        // Its own focus below.
      }
    }
    win.focus();
  };

  /** Closes the huddle pop-out; a native failure leaves it to the window's own close. */
  closeHuddleWindow = async (win: Window): Promise<void> => {
    if (this.host.inShell) {
      try {
        await this.host.invoke("huddle_window_close");
        return;
      } catch {
        // The window's own close below.
      }
    }
    win.close();
  };

  /** Shows and focuses the main window (hiding the tray panel); the page's focus elsewhere. */
  openMainWindow = (): void => {
    if (this.host.inShell) {
      this.host.invoke("tray_open_main", { target: null }).catch(() => {});
      return;
    }
    window.focus();
  };

  /** Sets the zoom of every web view labelled "huddle-…" to the text scale; failures ignored. */
  zoomHuddleWindows = async (scale: number): Promise<void> => {
    if (!this.host.inShell) return;
    try {
      const views = await this.plugin("webview", "get_all_webviews");
      if (!Array.isArray(views)) return;
      await Promise.all(
        views
          .map((view) => (view as { label?: unknown } | null)?.label)
          .filter((label): label is string => typeof label === "string")
          .filter((label) => label.startsWith("huddle-"))
          .map((label) =>
            this.plugin("webview", "set_webview_zoom", { label, value: scale }).catch(() => {}),
          ),
      );
    } catch {
      // Text keeps its size in the pop-out.
    }
  };

  /** The system's notification settings exist as a place to open only on macOS and Windows. */
  openNotificationSettings = (): void => {};

  setBadge = (count: number): void => {
    if (!this.host.inShell) return;
    const args = count > 0 ? { count: Math.floor(count) } : { count: null };
    this.plugin("window", "set_badge_count", args).catch(() => {});
  };
}

/** "~" for the home folder, "~/rest" inside it, anything else unchanged. */
export function homeRelative(chosen: string, home: string): string {
  if (!home) return chosen;
  if (chosen === home) return "~";
  const sep = chosen.charAt(home.length);
  if (chosen.startsWith(home) && (sep === "/" || sep === "\\")) {
    return `~${chosen.slice(home.length)}`;
  }
  return chosen;
}

/** The page's one set of wrappers. */
export const desktop = new NativeWrappers();
