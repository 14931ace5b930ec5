// @vitest-environment node
// Applying realtime "message.created" events to a large live workspace.
// Run by hand: cd web && npx vitest bench --run bench/live-store.bench.ts
import { afterAll, bench, describe } from "vitest";
import { applyEvent } from "../src/lib/live/events";
import { LiveStore } from "../src/lib/live/store";
import type { Conversation, LiveEvent, Message, Viewer } from "../src/lib/live/types";

const ROOMS = 200;
const PER_ROOM = 1_000;
const EVENTS = 10_000;
const viewer: Viewer = { memberId: "m-0", handle: "nelka" };
const START = Date.UTC(2025, 0, 1);

function workspace(): LiveStore {
  const store = new LiveStore({ id: "w", name: "Bench" });
  const conversations: Conversation[] = [];
  for (let r = 0; r < ROOMS; r++) {
    conversations.push({
      id: `r-${r}`,
      kind: "room",
      name: `room-${r}`,
      memberIds: ["m-0", "m-1"],
      observerIds: [],
      canPost: true,
      unread: 0,
      mentions: 0,
      notify: "mentions",
    });
  }
  store.loaded({
    workspace: { id: "w", name: "Bench" },
    members: [
      { id: "m-0", kind: "human", displayName: "Nelka", handle: "nelka" },
      { id: "m-1", kind: "human", displayName: "Tomás", handle: "tomas" },
    ],
    conversations,
    archived: [],
    gateways: [],
  });
  for (let r = 0; r < ROOMS; r++) {
    const list: Message[] = [];
    for (let i = 0; i < PER_ROOM; i++) {
      list.push({
        id: `r-${r}-m-${i}`,
        roomId: `r-${r}`,
        parentId: null,
        kind: "message",
        authorMemberId: "m-1",
        body: `Message ${i} in room ${r}, with a little text to scan for mentions.`,
        createdAt: new Date(START + i * 1000).toISOString(),
      });
    }
    store.setMessages(`r-${r}`, list);
  }
  return store;
}

let batch = 0;
/** 10,000 new messages spread over the rooms: one in ten a reply, one in ten a mention. */
function events(): LiveEvent[] {
  batch += 1;
  const out: LiveEvent[] = [];
  for (let i = 0; i < EVENTS; i++) {
    const room = (i * 7919) % ROOMS;
    out.push({
      type: "message.created",
      message: {
        id: `b${batch}-e${i}`,
        roomId: `r-${room}`,
        parentId: i % 10 === 3 ? `r-${room}-m-${i % PER_ROOM}` : null,
        kind: "message",
        authorMemberId: "m-1",
        body: i % 10 === 5 ? `@nelka, look at ${i}` : `Event ${i}`,
        createdAt: new Date(START + 10_000_000 + i).toISOString(),
      },
    });
  }
  return out;
}

const results = new Map<string, number[]>();
function timed(name: string, run: (store: LiveStore, list: LiveEvent[]) => void) {
  const store = workspace();
  return () => {
    const list = events();
    const start = performance.now();
    run(store, list);
    const ms = performance.now() - start;
    results.set(name, [...(results.get(name) ?? []), (EVENTS / ms) * 1000]);
  };
}

const options = { iterations: 8, warmupIterations: 2, time: 0, warmupTime: 0 };

describe(`${EVENTS} message.created events, ${ROOMS} rooms x ${PER_ROOM} messages`, () => {
  bench(
    "apply",
    timed("apply", (store, list) => {
      for (const e of list) applyEvent(store, e, viewer);
    }),
    options,
  );

  bench(
    "apply, then read the room's list (a render per event)",
    timed("apply + room read", (store, list) => {
      for (const e of list) {
        applyEvent(store, e, viewer);
        store.roomMessages((e.message as Message).roomId);
      }
    }),
    options,
  );

  bench(
    "apply, then read the whole state (a render per event)",
    timed("apply + state read", (store, list) => {
      for (const e of list) {
        applyEvent(store, e, viewer);
        store.getState();
      }
    }),
    options,
  );
});

afterAll(() => {
  for (const [name, rates] of results) {
    const sorted = [...rates].sort((a, b) => a - b);
    const median = sorted[Math.floor(sorted.length / 2)] ?? 0;
    console.log(`${name}: ${Math.round(median).toLocaleString("en")} events per second (median)`);
  }
});
