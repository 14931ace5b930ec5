// What the stand-in's own tests share: a fresh server per test, its controls, people signed in
// over HTTP, and a realtime connection that collects what it is sent.
import assert from "node:assert/strict";
import { afterEach, beforeEach } from "node:test";
import { WebSocket } from "ws";
import { startStandin, type Standin } from "./server.ts";
import { SEED_PASSWORD } from "./state.ts";

export interface Reply<T = any> {
  status: number;
  body: T;
}

export interface Who {
  memberId: string;
  token: string;
  call<T = any>(method: string, path: string, body?: unknown, ws?: string): Promise<Reply<T>>;
  /** A multipart form, PUT unless another method is given. */
  send(path: string, form: FormData, method?: string): Promise<Reply>;
}

/**
 * How long a test waits on work the machine does (a timer, a frame, a peer) before failing
 * instead of hanging: a wait ends as soon as its condition holds, so only a busy machine gets
 * near it.
 */
export const WAIT_MS = 60_000;

/**
 * Polls `check` until it answers something truthy, and answers that: for what the stand-in
 * does on a timer of its own, which a busy machine may run late.
 */
export async function until<T>(check: () => T | Promise<T>, what: string): Promise<NonNullable<T>> {
  const by = Date.now() + WAIT_MS;
  for (;;) {
    const value = await check();
    if (value) return value as NonNullable<T>;
    if (Date.now() > by) throw new Error(`Waited in vain for ${what}.`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

/** Starts a fresh stand-in before each test of the file and stops it after. */
export function freshStandin() {
  let standin: Standin;

  beforeEach(async () => {
    standin = await startStandin();
  });
  afterEach(async () => {
    await standin.close();
  });

  const url = () => standin.url;

  async function control<T = any>(method: string, path: string, body: unknown = {}): Promise<T> {
    const res = await fetch(standin.url + path, {
      method,
      headers: { "Content-Type": "application/json" },
      body: method === "GET" ? undefined : JSON.stringify(body),
    });
    const reply = (await res.json()) as T;
    assert.ok(res.ok, `${method} ${path}: ${JSON.stringify(reply)}`);
    return reply;
  }

  async function as(email: string): Promise<Who> {
    const login = await fetch(`${standin.url}/api/auth/login`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ email, password: SEED_PASSWORD }),
    });
    const { token } = (await login.json()) as { token: string };
    const call = async <T = any>(
      method: string,
      path: string,
      body?: unknown,
      ws = "w-atlas",
    ): Promise<Reply<T>> => {
      const res = await fetch(standin.url + path, {
        method,
        headers: {
          Authorization: `Bearer ${token}`,
          "X-Workspace-Id": ws,
          ...(body === undefined ? {} : { "Content-Type": "application/json" }),
        },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      return { status: res.status, body: (await res.json()) as T };
    };
    const me = await call("GET", "/api/me");
    return {
      memberId: me.body.member.id,
      token,
      call,
      send: async (path, form, method = "PUT") => {
        const res = await fetch(standin.url + path, {
          method,
          headers: { Authorization: `Bearer ${token}`, "X-Workspace-Id": "w-atlas" },
          body: form,
        });
        return { status: res.status, body: await res.json() };
      },
    };
  }

  /** A realtime connection in Atlas collecting what it is sent. */
  async function listen(who: Who) {
    const socket = new WebSocket(`${standin.url.replace(/^http/, "ws")}/api/ws`);
    const events: any[] = [];
    await new Promise<void>((ready) => {
      socket.on("open", () =>
        socket.send(JSON.stringify({ type: "auth", token: who.token, workspaceId: "w-atlas" })),
      );
      socket.on("message", (data) => {
        const event = JSON.parse(String(data));
        if (event.type === "ready") ready();
        else events.push(event);
      });
    });
    return {
      events,
      /** Every event sent before this call has arrived: the pong comes after them. */
      settle: () =>
        new Promise<void>((done) => {
          socket.once("pong", () => done());
          socket.ping();
        }),
      close: () => socket.close(),
    };
  }

  return { url, control, as, listen };
}

/** How long a test waits for a frame from the relay before it fails instead of hanging. */

/** A client of the huddles' media relay (media.ts): what it was sent, and requests by id. */
export async function mediaClient(connect: { url: string; token: string }) {
  const socket = new WebSocket(`${connect.url}?token=${encodeURIComponent(connect.token)}`);
  const frames: any[] = [];
  const waiting: { test: (f: any) => boolean; found: (f: any) => void }[] = [];
  let ids = 0;
  socket.on("message", (data) => {
    const frame = JSON.parse(String(data));
    frames.push(frame);
    for (const w of waiting.filter((x) => x.test(frame))) {
      waiting.splice(waiting.indexOf(w), 1);
      w.found(frame);
    }
  });
  const closed = new Promise<number>((done) => socket.on("close", (code) => done(code)));
  /** The first frame, sent or still to come, that passes the test; a failure if none comes. */
  const until = (test: (f: any) => boolean) =>
    new Promise<any>((found, fail) => {
      const seen = frames.find(test);
      if (seen) return found(seen);
      const timer = setTimeout(() => {
        waiting.splice(waiting.indexOf(entry), 1);
        fail(new Error(`No such frame came; it had: ${JSON.stringify(frames.map((f) => f.type))}`));
      }, WAIT_MS);
      const entry = {
        test,
        found: (f: any) => {
          clearTimeout(timer);
          found(f);
        },
      };
      waiting.push(entry);
    });
  const first = await until(() => true);
  const request = (frame: Record<string, unknown>) => {
    ids += 1;
    const id = ids;
    socket.send(JSON.stringify({ ...frame, id }));
    return until((f) => (f.type === "reply" || f.type === "pong") && f.id === id);
  };
  return {
    first,
    frames,
    closed,
    until,
    request,
    /** Every frame the relay sent before this call has arrived. */
    settle: () => request({ type: "ping" }),
    of: (type: string) => frames.filter((f) => f.type === type),
    send: (frame: Record<string, unknown>) => socket.send(JSON.stringify(frame)),
    close: () => socket.close(),
  };
}
