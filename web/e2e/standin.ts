// Starts the stand-in team server (tools/standin) as a child process on a free port.
import { spawn, type ChildProcess } from "node:child_process";
import { createInterface } from "node:readline";
import { resolve } from "node:path";

const STANDIN_DIR = resolve(import.meta.dirname, "../../tools/standin");
const READY = /listening on (http:\/\/\S+)/;
// It compiles its sources as it starts: on a busy machine that alone can take half a minute.
const START_TIMEOUT_MS = 60_000;

export interface Standin {
  url: string;
  /** Calls the stand-in's test-control API (outside /api/). */
  control<T = unknown>(
    method: "GET" | "POST" | "PUT" | "PATCH" | "DELETE",
    path: string,
    body?: unknown,
  ): Promise<T>;
  /** Back to the seeded data, with no planned failures and no sockets. */
  reset(): Promise<void>;
  stop(): Promise<void>;
}

export async function launchStandin(): Promise<Standin> {
  const child: ChildProcess = spawn(
    process.execPath,
    ["--import", "tsx", "src/main.ts", "--port", "0"],
    {
      cwd: STANDIN_DIR,
      stdio: ["ignore", "pipe", "inherit"],
    },
  );
  const url = await new Promise<string>((done, fail) => {
    const timer = setTimeout(
      () => fail(new Error("The stand-in server didn't start.")),
      START_TIMEOUT_MS,
    );
    child.once("exit", (code) => fail(new Error(`The stand-in server exited (${code}).`)));
    createInterface({ input: child.stdout! }).on("line", (line) => {
      const match = READY.exec(line);
      if (match) {
        clearTimeout(timer);
        done(match[1]!);
      }
    });
  });

  const control = async <T>(method: string, path: string, body?: unknown): Promise<T> => {
    const response = await fetch(url + path, {
      method,
      headers: method === "GET" ? undefined : { "Content-Type": "application/json" },
      body: method === "GET" ? undefined : JSON.stringify(body ?? {}),
    });
    const reply = (await response.json()) as T;
    if (!response.ok)
      throw new Error(`Stand-in control ${method} ${path}: ${JSON.stringify(reply)}`);
    return reply;
  };

  return {
    url,
    control,
    reset: async () => {
      await control("POST", "/_control/reset");
    },
    stop: () =>
      new Promise<void>((done) => {
        if (child.exitCode !== null) {
          done();
          return;
        }
        child.once("exit", () => done());
        child.kill("SIGTERM");
      }),
  };
}
