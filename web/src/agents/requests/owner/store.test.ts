// @vitest-environment node
import type { LiveEvent, NotificationItem } from "../../../lib/live";
import { OwnerAskStore, type OwnerAskStoreDeps } from "./store";
import type { OwnerAsk } from "./types";

const ask = (id: string, fields: Partial<OwnerAsk> = {}): OwnerAsk => ({
  id,
  kind: "owner",
  agentId: "m-scout",
  requesterId: "m-tomas",
  targetId: "m-me",
  status: "open",
  canDecide: true,
  question: `Question ${id}`,
  ...fields,
});

/** A store whose list answers are handed out by the test, one pending call at a time. */
function setup() {
  const answers: ((value: { asks: OwnerAsk[] } | Error) => void)[] = [];
  const listeners = new Set<(event: LiveEvent) => void>();
  const notified: NotificationItem[] = [];
  const deps: OwnerAskStoreDeps = {
    list: () =>
      new Promise((resolve, reject) =>
        answers.push((v) => (v instanceof Error ? reject(v) : resolve(v))),
      ),
    onEvent: (fn) => {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    notify: (item) => notified.push(item),
    nameOf: (id) => (id === "m-tomas" ? "Tomás Berg" : id === "m-scout" ? "Scout" : undefined),
  };
  const store = new OwnerAskStore("w-1", deps);
  const answer = async (value: { asks: OwnerAsk[] } | Error, index = answers.length - 1) => {
    answers[index]!(value);
    await Promise.resolve();
    await Promise.resolve();
  };
  const push = (type: string) => listeners.forEach((fn) => fn({ type }));
  return { store, answers, listeners, notified, answer, push };
}

describe("the owner-ask store", () => {
  it("loads on its first subscriber only and stops listening after the last one leaves", async () => {
    const { store, answers, listeners, answer } = setup();
    const stopA = store.subscribe(() => {});
    const stopB = store.subscribe(() => {});
    expect(answers).toHaveLength(1);
    expect(listeners.size).toBe(1);
    await answer({ asks: [ask("a")] });
    expect(store.getSnapshot().map((a) => a.id)).toEqual(["a"]);
    stopA();
    expect(listeners.size).toBe(1);
    stopB();
    expect(listeners.size).toBe(0);
  });

  it("raises nothing on the first load, then one notification per newly decidable ask", async () => {
    const { store, notified, answer, push } = setup();
    store.subscribe(() => {});
    await answer({ asks: [ask("old"), ask("mine", { canDecide: false })] });
    expect(notified).toEqual([]);

    push("permissions.changed");
    await answer({
      asks: [
        ask("new", { kind: "question" }),
        ask("old"),
        ask("mine", { canDecide: true }),
        ask("settled", { status: "allowed" }),
        ask("theirs", { canDecide: false }),
      ],
    });
    expect(notified.map((n) => n.title)).toEqual([
      "Scout, for Tomás Berg, asks you",
      "Tomás Berg asks Scout for access",
    ]);
    expect(notified.map((n) => n.body)).toEqual([
      "Question new · Answer in Pellmora › Activity.",
      "Question mine · Answer in Pellmora › Activity.",
    ]);
    expect(notified.every((n) => n.kind === "needsYou" && n.target?.kind === "approvals")).toBe(
      true,
    );
  });

  it("keeps its list and raises nothing when a reload fails", async () => {
    const { store, notified, answer, push } = setup();
    store.subscribe(() => {});
    await answer({ asks: [ask("a")] });
    push("permissions.changed");
    await answer(new Error("offline"));
    expect(store.getSnapshot().map((a) => a.id)).toEqual(["a"]);
    push("permissions.changed");
    await answer({ asks: [ask("a"), ask("b")] });
    expect(notified.map((n) => n.body)).toEqual(["Question b · Answer in Pellmora › Activity."]);
  });

  it("counts a failed first load as no load: the next good one raises nothing", async () => {
    const { store, notified, answer, push } = setup();
    store.subscribe(() => {});
    await answer(new Error("offline"));
    push("permissions.changed");
    await answer({ asks: [ask("a")] });
    expect(notified).toEqual([]);
    expect(store.getSnapshot()).toHaveLength(1);
  });

  it("keeps only the latest reload's answer, whichever arrives first", async () => {
    const { store, answer, push } = setup();
    store.subscribe(() => {});
    await answer({ asks: [] });
    push("permissions.changed");
    push("permissions.changed");
    await answer({ asks: [ask("fresh")] }, 2);
    await answer({ asks: [ask("stale")] }, 1);
    expect(store.getSnapshot().map((a) => a.id)).toEqual(["fresh"]);
  });

  it("ignores other events", () => {
    const { store, answers, push } = setup();
    store.subscribe(() => {});
    push("approvals.changed");
    expect(answers).toHaveLength(1);
  });

  it("replaces an ask in place, or puts a new one first, and tells subscribers", async () => {
    const { store, answer } = setup();
    const seen = vi.fn();
    store.subscribe(seen);
    await answer({ asks: [ask("a"), ask("b")] });
    seen.mockClear();
    store.replace(ask("b", { status: "allowed" }));
    store.replace(ask("c"));
    expect(store.getSnapshot().map((a) => `${a.id}:${a.status}`)).toEqual([
      "c:open",
      "a:open",
      "b:allowed",
    ]);
    expect(seen).toHaveBeenCalledTimes(2);
  });
});
