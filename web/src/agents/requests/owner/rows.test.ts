// @vitest-environment node
import {
  needEntries,
  needSources,
  resetNeedRowsForTests,
  subscribeNeedSources,
} from "../../../activity/needs";
import type { WorkspaceState } from "../../../lib/live";
import { registerOwnerAskRows } from "./rows";
import { mountOwnerAskStore, OwnerAskStore, resetOwnerAskStoresForTests } from "./store";
import type { OwnerAsk } from "./types";

const ask = (id: string, fields: Partial<OwnerAsk> = {}): OwnerAsk => ({
  id,
  kind: "owner",
  agentId: "m-scout",
  requesterId: "m-tomas",
  targetId: "m-me",
  status: "open",
  canDecide: true,
  ...fields,
});

const stateOf = (workspaceId: string) =>
  ({
    workspace: { id: workspaceId },
    approvals: [],
    interrupted: [],
    held: [],
    permissions: [],
  }) as unknown as WorkspaceState;

afterEach(() => {
  resetNeedRowsForTests();
  resetOwnerAskStoresForTests();
});

it("lists the mounted workspace's open asks the viewer decides, and says when they change", async () => {
  const store = new OwnerAskStore("w-1", {
    list: () =>
      Promise.resolve({
        asks: [ask("a"), ask("b", { canDecide: false }), ask("c", { status: "allowed" })],
      }),
    onEvent: () => () => {},
    notify: () => {},
    nameOf: () => undefined,
  });
  const undo = registerOwnerAskRows();
  const changed = vi.fn();
  const stop = subscribeNeedSources(changed);
  mountOwnerAskStore(store);
  store.subscribe(() => {});
  await Promise.resolve();
  await Promise.resolve();

  expect(changed).toHaveBeenCalled();
  const keys = (workspaceId: string) =>
    needEntries(stateOf(workspaceId), "m-me", needSources()).map((e) => e.key);
  expect(keys("w-1")).toEqual(["ownerAsk:a"]);
  expect(keys("w-other")).toEqual([]);

  changed.mockClear();
  store.replace(ask("a", { status: "allowed" }));
  expect(changed).toHaveBeenCalled();
  expect(keys("w-1")).toEqual([]);
  stop();
  undo();
});
