// The room figures' sequence, the same in Chromium and in the real program. A harness gives
// `call(name, ...args)`, which runs window.__pmBench[name](...args) (room-probe.js) in the
// signed-in page and answers its result, and the stand-in's `control`.
//
// Per run: the stand-in is reset and "design" gets 3,000 more messages; the client lands in
// "general", then
//   open      click "design": its newest row painted in view (the first page, 60 rows)
//   older     scroll to the top with 2,940 rows loaded: the page that makes 3,000, anchored
//   reopen    (all loaded) "general", then "design" again: its newest row painted
//   arrival   a message from Nelka through the stand-in: socket event to the row painted, and
//             the rows whose DOM changed (MutationObserver over the list)
//   picker    "Add reaction" on the newest row: click to the emoji grid painted
//   scroll    the whole list, end to top and back, 200 px a frame or more: the gaps between
//             frames
import { median, ms, percentile } from "../stats.mjs";

export const ROOM = "design";
export const OTHER_ROOM = "general";
export const SEEDED = 3000;
const OLDER_FROM = 2940;
const ARRIVALS = 3;
const PICKER_OPENS = 4;
// 200 px a frame (two wheel notches), more on a list so tall that would take over 750 frames.
const SCROLL_STEP = 200;
const SCROLL_FRAMES = 750;

/** Messages of a room, oldest first, paged back through the REST API as the client does. */
async function roomMessages(url, token, roomId) {
  const headers = { Authorization: `Bearer ${token}`, "X-Workspace-Id": "w-atlas" };
  const all = [];
  let before = "";
  for (;;) {
    const query = before ? `?before=${encodeURIComponent(before)}` : "";
    const reply = await fetch(`${url}/api/rooms/${roomId}/messages${query}`, { headers });
    if (!reply.ok) throw new Error(`Listing messages: ${reply.status}`);
    const page = await reply.json();
    all.unshift(...page);
    if (page.length === 0) return all;
    before = page[0].createdAt;
  }
}

/**
 * Resets the stand-in and fills the room; answers the newest ids of both rooms and the room's
 * message count.
 */
export async function seedRooms(standin, email, password) {
  await standin.control("POST", "/_control/reset");
  const bulk = await standin.control("POST", "/_control/messages/bulk", {
    roomName: ROOM,
    count: SEEDED,
  });
  const state = await standin.control("GET", "/_control/state");
  const other = state.conversations.find(
    (c) => c.name === OTHER_ROOM && c.workspaceId === "w-atlas",
  );
  const login = await fetch(`${standin.url}/api/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ email, password }),
  });
  const { token } = await login.json();
  const room = await roomMessages(standin.url, token, bulk.roomId);
  const otherRoom = await roomMessages(standin.url, token, other.id);
  return {
    lastId: room.at(-1).id,
    total: room.length,
    otherLastId: otherRoom.at(-1).id,
  };
}

/**
 * One run of every room figure; the client must show OTHER_ROOM with the probe in place.
 * @param {(name: string, ...args: unknown[]) => Promise<any>} call
 * @param {{ control: (method: "GET" | "POST" | "PUT", path: string, body?: unknown) => Promise<any> }} standin
 * @param {{ lastId: string, total: number, otherLastId: string }} seeded
 * @param {(line: string) => void} [log]
 */
export async function measureRoom(call, standin, seeded, log = () => {}) {
  const run = {};
  run.open = await call("open", ROOM, seeded.lastId);
  log(`open ${ms(run.open.ms)}`);
  await call("loadUntil", OLDER_FROM);
  run.older = await call("olderPage");
  log(`older page ${ms(run.older.ms)} into ${run.older.rows} loaded, ${run.older.mounted} mounted`);
  await call("loadUntil", seeded.total);
  await call("open", OTHER_ROOM, seeded.otherLastId);
  run.reopen = await call("open", ROOM, seeded.lastId);
  log(`reopen ${ms(run.reopen.ms)} with ${run.reopen.rows} loaded, ${run.reopen.mounted} mounted`);
  run.arrivals = [];
  for (let i = 0; i < ARRIVALS; i++) {
    await call("armArrival");
    await standin.control("POST", "/_control/live/message", {
      email: "nelka@example.com",
      roomName: ROOM,
      body: `One more thing about the release notes (${i + 1}).`,
    });
    run.arrivals.push(await call("awaitArrival"));
  }
  log(`arrivals ${run.arrivals.map((a) => `${ms(a.ms)}/${a.rowsSettled} rows`).join(", ")}`);
  // The emoji data is its own chunk, fetched when first needed: not before the picker opens.
  run.emojiEarly = (await call("requested", "/assets/compact-")).length > 0;
  const newest = run.arrivals.at(-1).newId.replace(/^message-/, "");
  run.pickers = [];
  for (let i = 0; i < PICKER_OPENS; i++) run.pickers.push(await call("openPicker", newest));
  log(`picker ${run.pickers.map((p) => ms(p.ms)).join(", ")}`);
  run.scroll = await call("sweep", SCROLL_STEP, SCROLL_FRAMES);
  log(
    `scroll ${run.scroll.gaps.length} frames of ${run.scroll.step} px over ${run.scroll.rows} rows, p95 ${ms(percentile(run.scroll.gaps, 0.95))}`,
  );
  return run;
}

const max = (values) => (values.length ? Math.max(...values) : NaN);
const numbers = (values) => values.filter((v) => typeof v === "number" && Number.isFinite(v));

/** The table of one harness's runs: medians over runs (p95 for frames), with the targets. */
export function summarize(runs) {
  const pick = (f) => numbers(runs.map(f));
  const arrivals = runs.flatMap((r) => r.arrivals);
  const longestTasks = pick((r) => r.reopen.longestTask);
  const rowsTouched = [...new Set(arrivals.map((a) => a.rowsSettled))].sort((a, b) => a - b);
  const rowsAtPaint = [...new Set(arrivals.map((a) => a.rowsAtPaint))].sort((a, b) => a - b);
  const lines = [
    "| what | median | target | notes |",
    "|---|---|---|---|",
    `| open a room to its last row painted | ${ms(median(pick((r) => r.open.ms)))} | ≤ 150 ms | ${median(pick((r) => r.open.rows))} loaded, ${median(pick((r) => r.open.mounted))} mounted; the row in the document after ${ms(median(pick((r) => r.open.scriptMs)))} |`,
    `| reopen with ${median(pick((r) => r.reopen.rows))} loaded | ${ms(median(pick((r) => r.reopen.ms)))} | ≤ 50 ms | ${median(pick((r) => r.reopen.mounted))} rows mounted, the row in the document after ${ms(median(pick((r) => r.reopen.scriptMs)))}; longest task ${longestTasks.length ? ms(max(longestTasks)) : "not reported by this engine"}, longest frame ${ms(max(pick((r) => r.reopen.longestFrame)))} (≤ 200 ms) |`,
    `| an older page into ${median(pick((r) => r.older.rows))} rows, anchored | ${ms(median(pick((r) => r.older.ms)))} | ≤ 50 ms | request ${ms(median(pick((r) => r.older.requestMs)))}, response to paint ${ms(median(pick((r) => r.older.afterResponseMs)))}, first visible row moved ${max(pick((r) => Math.abs(r.older.drift))).toFixed(1)} px at most${runs.some((r) => r.older.remounted) ? " (its element mounted anew)" : ""}${runs.some((r) => r.older.early) ? "; in some runs the page came before the top rows were mounted" : ""} |`,
    `| one new message with 3,000 loaded | ${ms(median(numbers(arrivals.map((a) => a.ms))))} | ≤ 16 ms | rows whose DOM changed: ${rowsAtPaint.join(" or ")} by the paint, ${rowsTouched.join(" or ")} within 0.5 s |`,
    `| scrolling ${median(pick((r) => r.scroll.rows))} rows, 95th-percentile frame | ${ms(median(pick((r) => percentile(r.scroll.gaps, 0.95))))} | ≤ 20 ms | median frame ${ms(median(pick((r) => median(r.scroll.gaps))))}, ${median(pick((r) => r.scroll.gaps.length))} frames of ${median(pick((r) => r.scroll.step))} px a run |`,
    `| emoji picker open, first in the page (data fetched) | ${ms(median(pick((r) => r.pickers[0].ms)))} | ≤ 120 ms | |`,
    `| emoji picker open, later | ${ms(median(numbers(runs.flatMap((r) => r.pickers.slice(1).map((p) => p.ms)))))} | ≤ 120 ms | |`,
  ];
  const early = runs.filter((r) => r.emojiEarly).length;
  lines.push(
    early
      ? `The emoji data chunk was fetched before the first picker opened in ${early} of ${runs.length} runs.`
      : "The emoji data chunk was first fetched when the picker opened, in every run.",
  );
  const others = arrivals.flatMap((a) => a.otherRows);
  if (others.length)
    lines.push(`Other rows touched by arrivals: ${[...new Set(others)].join(", ")}`);
  return lines.join("\n");
}
