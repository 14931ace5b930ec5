// Test helpers: to-do records and a store over a client whose answers the test controls.
import { vi } from "vitest";
import type { Todo } from "../../../lib/api/types";
import type { NotificationItem } from "../../../lib/live";
import type { TodosClient } from "../client";
import { TodoStore } from "./store";

export const ME = "m-me";

export function todo(over: Partial<Todo> & { id?: string } = {}): Todo {
  return {
    id: "t-1",
    title: "Send the invoice",
    status: "open",
    ownerId: ME,
    updatedAt: "2026-12-16T10:00:00.000Z",
    ...over,
  } as Todo;
}

/** A promise the test settles by hand, to order answers against events. */
export function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

export function fakeClient(over: Partial<TodosClient> = {}) {
  return {
    list: vi.fn(async () => [] as Todo[]),
    create: vi.fn(async (fields: { title: string }) => todo({ id: "t-new", ...fields })),
    update: vi.fn(async (id: string, fields: object) => todo({ id, ...fields })),
    remove: vi.fn(async () => undefined),
    reorder: vi.fn(async () => undefined),
    ...over,
  } as unknown as TodosClient;
}

export function makeStore(options: { api?: TodosClient; now?: () => Date; meId?: string } = {}) {
  const notified: NotificationItem[] = [];
  const api = options.api ?? fakeClient();
  let clock = options.now ?? (() => new Date("2026-12-16T15:00:00Z"));
  const store = new TodoStore({
    api,
    meId: options.meId ?? ME,
    now: () => clock(),
    notify: (item) => notified.push(item),
  });
  const setNow = (at: string) => {
    clock = () => new Date(at);
    store.tick();
  };
  return { store, api, notified, setNow };
}
