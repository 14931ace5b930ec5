import { afterEach, describe, expect, it, vi } from "vitest";

type Bridge = typeof import("./bridge");

interface Call {
  cmd: string;
  args: unknown;
  options?: unknown;
}

/** A stand-in for the shell's injected bridge, speaking the same protocol. */
function fakeShell() {
  const calls: Call[] = [];
  const channels = new Map<number, (message: unknown) => void>();
  const listeners = new Map<string, Set<(e: unknown) => void>>();
  const emitted: unknown[] = [];
  let nextChannel = 1;
  const answers = new Map<string, (args: Record<string, unknown>) => Promise<unknown>>();

  const bridge = Object.freeze({
    label: "main",
    invoke(cmd: string, args?: unknown, options?: unknown) {
      // The real bridge sends the arguments as JSON text.
      const sent = ArrayBuffer.isView(args) ? args : JSON.parse(JSON.stringify(args ?? {}));
      calls.push({ cmd, args: sent, options });
      const answer = answers.get(cmd);
      return answer ? answer(sent) : Promise.reject(`command ${cmd} not found`);
    },
    channel(onmessage: (message: unknown) => void) {
      const id = nextChannel++;
      channels.set(id, onmessage);
      return Object.freeze({
        id,
        toJSON: () => ({ __pellmoraChannel: id }),
        close: () => channels.delete(id),
      });
    },
    listen(event: string, handler: (e: unknown) => void) {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      const entry = (e: unknown) => handler(e);
      set.add(entry);
      return () => set.delete(entry);
    },
    emitTo(label: string, event: string, payload?: unknown) {
      emitted.push({ label, event, payload });
      return Promise.resolve();
    },
  });

  return {
    bridge,
    calls,
    emitted,
    answers,
    send(channel: number, message: unknown) {
      channels.get(channel)?.(message);
    },
    fire(event: string, payload: unknown) {
      listeners.get(event)?.forEach((entry) => entry({ event, payload }));
    },
  };
}

async function load(shell?: ReturnType<typeof fakeShell>, marker = true): Promise<Bridge> {
  vi.resetModules();
  if (shell) window.__PELLMORA__ = shell.bridge as unknown as Window["__PELLMORA__"];
  if (marker) window.__PELLMORA_SHELL__ = true;
  return import("./bridge");
}

afterEach(() => {
  delete window.__PELLMORA__;
  delete window.__PELLMORA_SHELL__;
});

describe("in a plain browser", () => {
  it("says it is not in the desktop shell", async () => {
    const native = await load(undefined, false);
    expect(native.inDesktopShell).toBe(false);
    expect(native.windowLabel).toBeNull();
  });

  it("rejects every command with a sentence naming it", async () => {
    const native = await load(undefined, false);
    await expect(native.invoke("local_hostname")).rejects.toBe(
      '"local_hostname" only works in the Pellmora desktop app.',
    );
    await expect(
      native.invoke("speech_transcribe", new Uint8Array(4), { headers: { "x-engine": "whisper" } }),
    ).rejects.toBe(native.notInShell("speech_transcribe"));
    await expect(native.invokePlugin("opener", "open_url", { url: "https://x.test" })).rejects.toBe(
      native.notInShell("plugin:opener|open_url"),
    );
  });

  it("listens to nothing, sends nothing and makes inert channels", async () => {
    const native = await load(undefined, false);
    const handler = vi.fn();
    const unlisten = native.listen("tray:navigate", handler);
    expect(() => unlisten()).not.toThrow();
    await expect(native.emitTo("main", "tray:action", { type: "approval" })).resolves.toBe(
      undefined,
    );
    const channel = new native.Channel(handler);
    expect(channel.id).toBe(0);
    expect(JSON.parse(JSON.stringify({ progress: channel }))).toEqual({
      progress: { __pellmoraChannel: 0 },
    });
    channel.close();
    expect(handler).not.toHaveBeenCalled();
  });

  it("ignores a bridge object the shell did not mark", async () => {
    const shell = fakeShell();
    const native = await load(shell, false);
    expect(native.inDesktopShell).toBe(false);
    await expect(native.invoke("running_bundled")).rejects.toBe(
      native.notInShell("running_bundled"),
    );
    expect(shell.calls).toEqual([]);
  });
});

describe("in the desktop shell", () => {
  it("knows it is in the shell and which window it is", async () => {
    const native = await load(fakeShell());
    expect(native.inDesktopShell).toBe(true);
    expect(native.windowLabel).toBe("main");
  });

  it("sends JSON arguments and resolves with the answer", async () => {
    const shell = fakeShell();
    shell.answers.set("echo", async (args) => args);
    const native = await load(shell);
    await expect(native.invoke("echo", { runId: "r1", n: 2 })).resolves.toEqual({
      runId: "r1",
      n: 2,
    });
    await expect(native.invoke("echo")).resolves.toEqual({});
    expect(shell.calls.map((c) => c.cmd)).toEqual(["echo", "echo"]);
  });

  it.each([
    ["That's too big to save here."],
    ["command nothing_here not found"],
    [
      "invalid args `name` for command `set_app_icon`: command set_app_icon missing required key name",
    ],
  ])("rejects with the native sentence unchanged: %s", async (sentence) => {
    const shell = fakeShell();
    shell.answers.set("fails", () => Promise.reject(sentence));
    const native = await load(shell);
    const error = await native.invoke("fails", {}).catch((e: unknown) => e);
    expect(error).toBe(sentence);
    expect(native.errorText(error)).toBe(sentence);
  });

  it("sends bytes with their headers as the raw-body form", async () => {
    const shell = fakeShell();
    shell.answers.set("speech_transcribe", async () => ({ text: "hello" }));
    const native = await load(shell);
    const body = new Uint8Array([1, 2, 3]);
    const headers = {
      "x-engine": "whisper",
      "x-model": "base",
      "x-format": "webm",
      "x-language": "",
    };
    await expect(native.invoke("speech_transcribe", body, { headers })).resolves.toEqual({
      text: "hello",
    });
    expect(shell.calls[0]).toEqual({ cmd: "speech_transcribe", args: body, options: { headers } });
  });

  it("hands channel messages to onmessage", async () => {
    const shell = fakeShell();
    shell.answers.set("speech_download_model", async (args) => {
      const id = (args.progress as { __pellmoraChannel: number }).__pellmoraChannel;
      shell.send(id, { phase: "downloading", done: 1, total: 2 });
      shell.send(id, { phase: "checking" });
      return { downloading: false };
    });
    const native = await load(shell);
    const seen: unknown[] = [];
    const progress = new native.Channel<{ phase: string }>();
    progress.onmessage = (m) => seen.push(m.phase);
    await native.invoke("speech_download_model", { model: "base", progress });
    expect(seen).toEqual(["downloading", "checking"]);
    expect(progress.id).toBeGreaterThan(0);
    expect(shell.calls[0]?.args).toEqual({
      model: "base",
      progress: { __pellmoraChannel: progress.id },
    });
  });

  it("calls plugin commands by their plugin name", async () => {
    const shell = fakeShell();
    shell.answers.set("plugin:opener|open_url", async () => null);
    const native = await load(shell);
    await native.invokePlugin("opener", "open_url", { url: "https://example.test" });
    expect(shell.calls[0]).toMatchObject({
      cmd: "plugin:opener|open_url",
      args: { url: "https://example.test" },
    });
  });

  it("delivers events until unsubscribed", async () => {
    const shell = fakeShell();
    const native = await load(shell);
    const heard: unknown[] = [];
    const unlisten = native.listen<{ kind: string }>("tray:navigate", (e) =>
      heard.push(e.payload.kind),
    );
    shell.fire("tray:navigate", { kind: "approvals" });
    shell.fire("tray:other", { kind: "ignored" });
    unlisten();
    shell.fire("tray:navigate", { kind: "late" });
    expect(heard).toEqual(["approvals"]);
  });

  it("sends page-to-page events to a window label", async () => {
    const shell = fakeShell();
    const native = await load(shell);
    await native.emitTo("main", "tray:action", { type: "approval", runId: "r1", approve: true });
    expect(shell.emitted).toEqual([
      {
        label: "main",
        event: "tray:action",
        payload: { type: "approval", runId: "r1", approve: true },
      },
    ]);
  });
});

describe("errorText", () => {
  it.each([
    ["a sentence", "a sentence"],
    [new Error("thrown"), "thrown"],
    [42, "42"],
  ])("turns %s into text", async (error, text) => {
    const native = await load(undefined, false);
    expect(native.errorText(error)).toBe(text);
  });
});
