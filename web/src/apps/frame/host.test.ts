import { FrameHost, type FrameHostOptions, type FrameToken } from "./host";

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const flush = () => new Promise<void>((r) => setTimeout(r, 0));

const SESSION = "00112233445566778899aabbccddeeff";
const BYTES = Uint8Array.from(SESSION.match(/../g)!.map((h) => parseInt(h, 16)));

/** A host over a fake frame window that records what it is sent; tokens resolve when told. */
function setup(overrides: Partial<FrameHostOptions> = {}) {
  const sent: { message: Record<string, unknown>; target: string }[] = [];
  const frame = {
    postMessage: (message: unknown, target: string) =>
      sent.push({ message: message as Record<string, unknown>, target }),
  };
  const tokens: Deferred<FrameToken>[] = [];
  const opened: [string, string][] = [];
  const events: string[] = [];
  const host = new FrameHost({
    env: "live",
    apiBase: "http://server.test",
    app: { id: "a1", name: "Launch tracker" },
    viewer: { id: "m1", name: "Mira Chen", handle: "mira" },
    frame: () => frame,
    token: () => {
      const d = deferred<FrameToken>();
      tokens.push(d);
      return d.promise;
    },
    theme: () => ({ mode: "light", tokens: { bg: "#fff" } }),
    onOpenRecord: (entity, id) => opened.push([entity, id]),
    onClosed: () => events.push("closed"),
    onFailed: (message) => events.push(`failed: ${message}`),
    random: () => BYTES,
    ...overrides,
  });
  const fromFrame = (data: unknown, extra: { source?: unknown; origin?: string } = {}) =>
    host.receive({ source: frame, origin: "null", data, ...extra });
  const types = () => sent.map((s) => s.message.type);
  return { host, frame, sent, tokens, opened, events, fromFrame, types };
}

const token = (n: number): FrameToken => ({ token: `ft-${n}`, expiresAt: "2026-01-01T00:00:00Z" });

/** A host whose app has said hello and got its init. */
async function active(overrides: Partial<FrameHostOptions> = {}) {
  const h = setup(overrides);
  h.host.loaded();
  h.fromFrame({ pellmora: 1, type: "hello" });
  h.tokens[0]!.resolve(token(1));
  await flush();
  h.sent.length = 0;
  return h;
}

describe("hello", () => {
  it("answers the first hello with init: a 32-hex session, the frame token and the app's setting", async () => {
    const h = setup({ context: { from: "card" } });
    h.host.loaded();
    h.fromFrame({ pellmora: 1, type: "hello" });
    expect(h.sent).toEqual([]);
    h.tokens[0]!.resolve(token(1));
    await flush();
    expect(h.sent).toEqual([
      {
        target: "*",
        message: {
          pellmora: 1,
          type: "init",
          session: SESSION,
          token: "ft-1",
          expiresAt: "2026-01-01T00:00:00Z",
          apiBase: "http://server.test",
          env: "live",
          app: { id: "a1", name: "Launch tracker" },
          viewer: { id: "m1", name: "Mira Chen", handle: "mira" },
          theme: { mode: "light", tokens: { bg: "#fff" } },
          context: { from: "card" },
        },
      },
    ]);
    expect(h.host.sessionState).toBe("active");
  });

  it("leaves out the context when none was given", async () => {
    const h = await active();
    h.host.theme();
    expect(h.sent[0]!.message).not.toHaveProperty("context");
  });

  it("makes a fresh random session each time", () => {
    const h = setup({ random: undefined });
    h.fromFrame({ pellmora: 1, type: "hello" });
    expect(h.host.sessionId).toMatch(/^[0-9a-f]{32}$/);
  });

  it("answers a hello sent before the frame's first load finished", async () => {
    const h = setup();
    h.fromFrame({ pellmora: 1, type: "hello" });
    h.host.loaded();
    h.tokens[0]!.resolve(token(1));
    await flush();
    expect(h.types()).toEqual(["init"]);
  });

  it.each([
    ["another window", { source: {} }],
    ["a real origin", { origin: "http://evil.test" }],
    ["an empty origin", { origin: "" }],
  ])("ignores a hello from %s", (_, extra) => {
    const h = setup();
    h.fromFrame({ pellmora: 1, type: "hello" }, extra);
    expect(h.tokens).toHaveLength(0);
  });

  it.each([
    ["pellmora as the text 1", { pellmora: "1", type: "hello" }],
    ["pellmora 2", { pellmora: 2, type: "hello" }],
    ["no pellmora", { type: "hello" }],
    ["a type that is not text", { pellmora: 1, type: 7 }],
    ["a string", "hello"],
    ["null", null],
    ["an array", [1, "hello"]],
  ])("ignores a message with %s", (_, data) => {
    const h = setup();
    h.fromFrame(data);
    expect(h.tokens).toHaveLength(0);
  });

  it("ignores a second hello, during the token fetch and after init", async () => {
    const h = setup();
    h.fromFrame({ pellmora: 1, type: "hello" });
    h.fromFrame({ pellmora: 1, type: "hello" });
    h.tokens[0]!.resolve(token(1));
    await flush();
    h.fromFrame({ pellmora: 1, type: "hello" });
    await flush();
    expect(h.tokens).toHaveLength(1);
    expect(h.types()).toEqual(["init"]);
  });

  it("ignores a hello after the frame loaded a second page", () => {
    const h = setup();
    h.host.loaded();
    h.host.loaded();
    h.fromFrame({ pellmora: 1, type: "hello" });
    expect(h.tokens).toHaveLength(0);
    expect(h.events).toEqual(["closed"]);
  });

  it("sends no init when the frame navigated while the token was on its way", async () => {
    const h = setup();
    h.host.loaded();
    h.fromFrame({ pellmora: 1, type: "hello" });
    h.host.loaded();
    h.tokens[0]!.resolve(token(1));
    await flush();
    expect(h.sent).toEqual([]);
    expect(h.host.sessionState).toBe("dropped");
  });

  it("sends nothing once the launch is disposed", async () => {
    const h = setup();
    h.fromFrame({ pellmora: 1, type: "hello" });
    h.host.dispose();
    h.tokens[0]!.resolve(token(1));
    await flush();
    expect(h.sent).toEqual([]);
  });

  it("reports a failed token as the launch's failure and sends the frame nothing", async () => {
    const h = setup();
    h.fromFrame({ pellmora: 1, type: "hello" });
    h.tokens[0]!.reject(new Error("This app is archived."));
    await flush();
    expect(h.sent).toEqual([]);
    expect(h.events).toEqual(["failed: This app is archived."]);
  });
});

describe("token requests", () => {
  it("answers with a fresh token under the same id", async () => {
    const h = await active();
    h.fromFrame({ pellmora: 1, type: "token-request", session: SESSION, id: "r7" });
    h.tokens[1]!.resolve(token(2));
    await flush();
    expect(h.sent).toEqual([
      {
        target: "*",
        message: {
          pellmora: 1,
          type: "token",
          id: "r7",
          token: "ft-2",
          expiresAt: "2026-01-01T00:00:00Z",
        },
      },
    ]);
  });

  it("carries a failure's message to the app", async () => {
    const h = await active();
    h.fromFrame({ pellmora: 1, type: "token-request", session: SESSION, id: "r8" });
    h.tokens[1]!.reject(new Error("You can't open this app."));
    await flush();
    expect(h.sent.map((s) => s.message)).toEqual([
      { pellmora: 1, type: "token", id: "r8", error: "You can't open this app." },
    ]);
  });

  it.each([
    ["another session", { session: "ffeeddccbbaa99887766554433221100", id: "r1" }],
    ["no session", { id: "r1" }],
    ["an id that is not text", { session: SESSION, id: 1 }],
  ])("ignores a request with %s", async (_, fields) => {
    const h = await active();
    h.fromFrame({ pellmora: 1, type: "token-request", ...fields });
    expect(h.tokens).toHaveLength(1);
  });

  it("ignores a request from another window carrying the session", async () => {
    const h = await active();
    h.fromFrame(
      { pellmora: 1, type: "token-request", session: SESSION, id: "r1" },
      { source: { postMessage() {} } },
    );
    expect(h.tokens).toHaveLength(1);
  });

  it("posts nothing when the frame navigated before the token came", async () => {
    const h = await active();
    h.fromFrame({ pellmora: 1, type: "token-request", session: SESSION, id: "r9" });
    h.host.loaded();
    h.tokens[1]!.resolve(token(2));
    await flush();
    expect(h.sent).toEqual([]);
    expect(h.events).toEqual(["closed"]);
  });

  it("posts nothing, not even the error, for a request of a session that has since gone", async () => {
    const h = await active();
    h.fromFrame({ pellmora: 1, type: "token-request", session: SESSION, id: "r9" });
    h.host.loaded();
    h.tokens[1]!.reject(new Error("nope"));
    await flush();
    expect(h.sent).toEqual([]);
  });
});

describe("open-record", () => {
  it("opens the record of the current session only", async () => {
    const h = await active();
    h.fromFrame({ pellmora: 1, type: "open-record", session: SESSION, entity: "tasks", id: "t1" });
    h.fromFrame({ pellmora: 1, type: "open-record", session: "x", entity: "tasks", id: "t2" });
    h.fromFrame({ pellmora: 1, type: "open-record", session: SESSION, entity: "tasks", id: 3 });
    h.fromFrame({ pellmora: "1", type: "open-record", session: SESSION, entity: "t", id: "t4" });
    expect(h.opened).toEqual([["tasks", "t1"]]);
  });

  it("is ignored before any session", () => {
    const h = setup();
    h.fromFrame({ pellmora: 1, type: "open-record", session: null, entity: "tasks", id: "t1" });
    expect(h.opened).toEqual([]);
  });
});

describe("news for the app", () => {
  it("sends theme and records-changed only while a session is active", async () => {
    const h = setup();
    h.host.theme();
    h.host.recordsChanged("tasks", ["t1"], "updated");
    expect(h.sent).toEqual([]);
    h.host.loaded();
    h.fromFrame({ pellmora: 1, type: "hello" });
    h.tokens[0]!.resolve(token(1));
    await flush();
    h.sent.length = 0;
    h.host.theme();
    h.host.recordsChanged("tasks", ["t1", "t2"], "updated");
    expect(h.sent.map((s) => s.message)).toEqual([
      { pellmora: 1, type: "theme", theme: { mode: "light", tokens: { bg: "#fff" } } },
      {
        pellmora: 1,
        type: "records-changed",
        entity: "tasks",
        ids: ["t1", "t2"],
        change: "updated",
      },
    ]);
    h.host.loaded();
    h.sent.length = 0;
    h.host.theme();
    expect(h.sent).toEqual([]);
  });
});

describe("the frame navigating away", () => {
  it("drops the session once and reports the closed page once", async () => {
    const states: string[] = [];
    const h = await active({ onState: (s) => states.push(s) });
    h.host.loaded();
    h.host.loaded();
    expect(h.host.sessionId).toBeNull();
    expect(h.events).toEqual(["closed"]);
    expect(states).toEqual(["active", "dropped", "dropped"]);
  });
});
