// The composer and thread figures' sequence, the same in Chromium and in the real program. A
// harness gives `call(name, ...args)`, which runs window.__pmConv[name] (conversation-probe.js)
// or else window.__pmBench[name] (room-probe.js) in the signed-in page and answers its result;
// `press(key)`, one real key press in the focused page; and the stand-in's `control`.
//
// Per run: the stand-in is reset and "general" gets a thread of 1,000 replies; the client
// lands in "general", then
//   typing    a 4,000-character draft pasted into the composer (mentions, a list, a 60-line
//             code block), then keys typed at its end and in its middle: keydown to the frame
//             painted, the message list's and header's DOM changes and the draft writes
//   large     the same with a 40,000-character draft
//   thread    the root's "1000 replies": its last reply painted in view; closed and opened
//             again; a reply from Nelka through the stand-in: socket event to the row painted
//   drag      the thread's edge dragged wider and back, a pointer move a frame: frame gaps
import { median, ms, percentile } from "../stats.mjs";

export const ROOM = "general";
const REPLIES = 1000;
const KEYS = "and then we ship it on friday ";
const DRAG_STEP = 6;
const DRAG_FRAMES = 60;

/** A draft of about `size` characters: paragraphs with mentions, a list, a 60-line code block. */
export function draft(size, handles) {
  const [a, b, c] = handles;
  const code = Array.from({ length: 60 }, (_, i) => `const s${i} = await step(${i}, "part ${i}");`);
  const block = [
    `Thanks @${a} for the notes. Before the release we need to go over the open points with @${b}, and @${c} will check the migration on the staging copy first thing tomorrow.`,
    "",
    "What is left:",
    "",
    "- the release notes, with the new shortcuts",
    `- the migration, checked by @${c}`,
    "- the sign-in screen's wording",
    "- the scheduled messages' retry rule",
    "",
    "The script we run for it, as it stands:",
    "",
    "```ts",
    ...code,
    "```",
    "",
    `If anything in there looks wrong, say so here rather than in the other room; @${a} keeps the list.`,
    "",
  ].join("\n");
  let text = "";
  while (text.length + block.length <= size) text += block + "\n";
  let filler = "";
  const line = "The rest is notes from the meeting, kept here until they have a better home. ";
  while (text.length + filler.length + line.length <= size) filler += line;
  return `${text}${filler.trim()}`;
}

/** Resets the stand-in and seeds the thread; answers its root and last reply, and handles. */
export async function seedThread(standin) {
  await standin.control("POST", "/_control/reset");
  const thread = await standin.control("POST", "/_control/conversation/thread", {
    roomName: ROOM,
    count: REPLIES,
  });
  const state = await standin.control("GET", "/_control/state");
  const room = state.conversations.find((c) => c.name === ROOM && c.workspaceId === "w-atlas");
  const handles = state.members
    .filter((m) => room.memberIds.includes(m.id) && m.kind === "human")
    .map((m) => m.handle);
  return {
    rootId: thread.rootId,
    lastReplyId: thread.replyIds.at(-1),
    replies: thread.replyIds.length,
    handles: [...handles, ...handles, ...handles].slice(0, 3),
  };
}

/**
 * One run of every composer and thread figure; the client must show ROOM with both probes in
 * place.
 * @param {(name: string, ...args: unknown[]) => Promise<any>} call
 * @param {(key: string) => Promise<void>} press
 * @param {{ control: (method: string, path: string, body?: unknown) => Promise<any> }} standin
 * @param {{ rootId: string, lastReplyId: string, handles: string[] }} seeded
 * @param {(line: string) => void} [log]
 * @param {(label: string, work: () => Promise<any>) => Promise<any>} [step] runs each timed
 *   step ("typing", "paste", "openThread", "reopenThread", "reply", "dragWidth"), e.g. under
 *   a profiler
 */
export async function measureConversation(
  call,
  press,
  standin,
  seeded,
  log = () => {},
  step = (_label, work) => work(),
) {
  const run = {};
  const burst = async (where) => {
    await call("caret", "main", where);
    await call("armKeys", "main");
    await step("typing", async () => {
      let typed = 0;
      for (const key of KEYS) {
        await press(key);
        await call("awaitKeys", (typed += 1));
      }
    });
    return call("stopKeys");
  };
  for (const [name, size] of [
    ["typing", 4000],
    ["large", 40000],
  ]) {
    const pasted = await step("paste", () => call("paste", "main", draft(size, seeded.handles)));
    const end = await burst("end");
    const middle = await burst("middle");
    run[name] = { pasted, end, middle };
    log(
      `${name}: pasted ${pasted.chars} characters (${pasted.mentions} mentions, ${pasted.listItems} list items, ${pasted.codeLines} code lines) in ${ms(pasted.ms)}; ` +
        `end median ${ms(median(end.samples))} p95 ${ms(percentile(end.samples, 0.95))}, ` +
        `middle median ${ms(median(middle.samples))} p95 ${ms(percentile(middle.samples, 0.95))}; ` +
        `list changes ${end.listChanges + middle.listChanges}, header ${end.headerChanges + middle.headerChanges}, draft writes ${end.draftWrites} and ${middle.draftWrites}`,
    );
    await call("clearComposer", "main");
    await press("Backspace");
  }

  run.open = await step("openThread", () => call("openThread", seeded.rootId, seeded.lastReplyId));
  log(`thread open ${ms(run.open.ms)} with ${run.open.rows} rows`);
  await call("closeThread");
  run.reopen = await step("reopenThread", () =>
    call("openThread", seeded.rootId, seeded.lastReplyId),
  );
  log(`thread reopen ${ms(run.reopen.ms)}`);
  run.arrivals = [];
  for (let i = 0; i < 3; i++) {
    await call("armArrival", ".pm-thread");
    await standin.control("POST", "/_control/live/message", {
      email: "nelka@example.com",
      roomName: ROOM,
      parentId: seeded.rootId,
      body: `One more reply about the release (${i + 1}).`,
    });
    run.arrivals.push(await step("reply", () => call("awaitArrival")));
  }
  log(`thread replies ${run.arrivals.map((a) => `${ms(a.ms)}/${a.rowsSettled} rows`).join(", ")}`);
  run.drag = await step("dragWidth", () => call("dragWidth", DRAG_STEP, DRAG_FRAMES));
  log(
    `drag ${run.drag.gaps.length} frames, ${Math.round(run.drag.startWidth)} → ${Math.round(run.drag.widest)} px, p95 ${ms(percentile(run.drag.gaps, 0.95))}`,
  );
  return run;
}

const numbers = (values) => values.filter((v) => typeof v === "number" && Number.isFinite(v));
const max = (values) => (values.length ? Math.max(...values) : NaN);
const spread = (values) => [...new Set(values)].sort((a, b) => a - b).join(" or ");

/** The table of one harness's runs: key times pooled over runs, the rest medians over runs. */
export function summarize(runs) {
  const pick = (f) => numbers(runs.map(f));
  const keys = (name, where) => runs.flatMap((r) => r[name][where].samples);
  const bursts = runs.flatMap((r) => [r.typing.end, r.typing.middle, r.large.end, r.large.middle]);
  const arrivals = runs.flatMap((r) => r.arrivals);
  const tasks = numbers(bursts.map((b) => b.longestTask));
  const typingRow = (label, name, where, target) => {
    const s = keys(name, where);
    return `| ${label} | ${ms(median(s))} | ${ms(percentile(s, 0.95))} | ${target} | ${s.length} keys |`;
  };
  const lines = [
    "| what | median | 95th percentile | target | notes |",
    "|---|---|---|---|---|",
    typingRow(
      `typing at the end of a ${median(pick((r) => r.typing.pasted.chars))}-character draft`,
      "typing",
      "end",
      "median ≤ 8 ms, p95 ≤ 16 ms",
    ),
    typingRow("typing in its middle", "typing", "middle", "median ≤ 8 ms, p95 ≤ 16 ms"),
    typingRow(
      `typing at the end of a ${median(pick((r) => r.large.pasted.chars))}-character pasted draft`,
      "large",
      "end",
      "p95 ≤ 33 ms",
    ),
    typingRow("typing in its middle", "large", "middle", "p95 ≤ 33 ms"),
    `| pasting the ${median(pick((r) => r.typing.pasted.chars))}-character draft | ${ms(median(pick((r) => r.typing.pasted.ms)))} | | | ${median(pick((r) => r.typing.pasted.mentions))} mentions, ${median(pick((r) => r.typing.pasted.listItems))} list items, ${median(pick((r) => r.typing.pasted.codeLines))} code lines |`,
    `| pasting the ${median(pick((r) => r.large.pasted.chars))}-character draft | ${ms(median(pick((r) => r.large.pasted.ms)))} | | | |`,
    `| DOM changes in the message list / the header per burst | ${spread(bursts.map((b) => b.listChanges))} / ${spread(bursts.map((b) => b.headerChanges))} | | 0 / 0 | ${bursts.length} bursts; longest task in a burst ${tasks.length ? ms(max(tasks)) : "not reported by this engine"} |`,
    `| draft writes per burst | ${spread(bursts.map((b) => b.draftWrites))} | | 1 | a key every ${ms(median(bursts.map((b) => b.typingMs / KEYS.length)))} (median burst); the store writes after a 400 ms pause |`,
    `| a thread of ${REPLIES} replies opened to its last reply painted | ${ms(median(pick((r) => r.open.ms)))} | | ≤ 150 ms | ${median(pick((r) => r.open.rows))} rows mounted; longest task ${pick((r) => r.open.longestTask).length ? ms(max(pick((r) => r.open.longestTask))) : "not reported by this engine"}, longest frame ${ms(max(pick((r) => r.open.longestFrame)))} (≤ 50 ms) |`,
    `| the thread reopened | ${ms(median(pick((r) => r.reopen.ms)))} | | ≤ 50 ms | longest task ${pick((r) => r.reopen.longestTask).length ? ms(max(pick((r) => r.reopen.longestTask))) : "—"}, longest frame ${ms(max(pick((r) => r.reopen.longestFrame)))} (≤ 50 ms) |`,
    `| a new reply, event to its row painted | ${ms(median(numbers(arrivals.map((a) => a.ms))))} | | ≤ 16 ms | rows whose DOM changed: ${spread(arrivals.map((a) => a.rowsAtPaint))} by the paint, ${spread(arrivals.map((a) => a.rowsSettled))} within 0.5 s |`,
    `| dragging the thread's width, frame | ${ms(median(pick((r) => median(r.drag.gaps))))} | ${ms(median(pick((r) => percentile(r.drag.gaps, 0.95))))} | p95 ≤ 33 ms | ${median(pick((r) => r.drag.gaps.length))} frames of ${DRAG_STEP} px a run, ${Math.round(median(pick((r) => r.drag.startWidth)))} → ${Math.round(median(pick((r) => r.drag.widest)))} px |`,
  ];
  const others = arrivals.flatMap((a) => a.otherChanges);
  if (others.length)
    lines.push(`Other rows touched by replies: ${[...new Set(others)].join("; ")}`);
  return lines.join("\n");
}
