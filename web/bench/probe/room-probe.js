// In-page timing for the room figures, shared by the Chromium bench (web/bench/chromium) and
// the real program's (native/bench/messages_webkit.mjs). Evaluated as a plain script before the
// client starts its realtime socket (an init script in Chromium; WebDriver's executeScript in
// the program, before signing in); it defines window.__pmBench and touches nothing else but
// the WebSocket constructor, which it wraps to note when a "message.created" event arrives.
//
// Times are performance.now() in the page. "Painted" means: the element is in the document, a
// frame has run with it where it should be, and a task queued from that frame's
// requestAnimationFrame has run, which happens after the frame's rendering.
(() => {
  if (window.__pmBench) return;
  const now = () => performance.now();
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const ROW = '[id^="message-"]';

  // The socket: when the latest "message.created" reached the page, and how many opened.
  const socket = { opened: 0, lastCreated: NaN };
  const Native = window.WebSocket;
  if (Native && !Native.__pmBenchHooked) {
    const Hooked = function (...args) {
      const made = new Native(...args);
      made.addEventListener("open", () => {
        socket.opened += 1;
      });
      // Added before the client's own listeners, so it runs first.
      made.addEventListener("message", (event) => {
        if (typeof event.data === "string" && event.data.includes('"message.created"')) {
          socket.lastCreated = now();
        }
      });
      return made;
    };
    Hooked.prototype = Native.prototype;
    for (const key of ["CONNECTING", "OPEN", "CLOSING", "CLOSED"]) Hooked[key] = Native[key];
    Hooked.__pmBenchHooked = true;
    window.WebSocket = Hooked;
  }

  // Messages loaded, per room, noted from the client's page requests: the list mounts only the
  // rows near its view, so the rows in the document don't say how many are loaded.
  const loaded = new Map(); // room id -> Set of message ids
  const roomOfMessage = new Map();
  const oldest = new Map(); // room id -> its oldest message loaded
  const pageWaiters = new Set();
  const nativeFetch = window.fetch;
  if (nativeFetch && !nativeFetch.__pmBenchHooked) {
    const PAGE = /\/api\/rooms\/([^/?]+)\/messages(?:\?|$)/;
    const hooked = async function (input, init) {
      const reply = await nativeFetch.call(this, input, init);
      const url = typeof input === "string" ? input : input.url;
      const method = (init && init.method) || "GET";
      const match = PAGE.exec(url);
      if (match && method === "GET" && reply.ok) {
        const room = decodeURIComponent(match[1]);
        reply
          .clone()
          .json()
          .then((page) => {
            if (!Array.isArray(page)) return;
            const ids = loaded.get(room) || new Set();
            loaded.set(room, ids);
            for (const message of page) {
              ids.add(message.id);
              roomOfMessage.set(message.id, room);
              const first = oldest.get(room);
              if (!first || message.createdAt < first.createdAt) oldest.set(room, message);
            }
            for (const wake of pageWaiters) wake({ room, ids: page.map((m) => m.id) });
          })
          .catch(() => {});
      }
      return reply;
    };
    hooked.__pmBenchHooked = true;
    window.fetch = hooked;
  }

  /** The next page of messages the client receives, as { room, ids }. */
  function nextPage(what, limit = 30000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        pageWaiters.delete(wake);
        reject(new Error(`${what} didn't arrive within ${limit / 1000} s`));
      }, limit);
      const wake = (page) => {
        clearTimeout(timer);
        pageWaiters.delete(wake);
        resolve(page);
      };
      pageWaiters.add(wake);
    });
  }

  // Long tasks, where the engine reports them (Chromium does; WebKitGTK does not).
  const longTasks = [];
  const longTaskSupported =
    typeof PerformanceObserver !== "undefined" &&
    (PerformanceObserver.supportedEntryTypes || []).includes("longtask");
  if (longTaskSupported) {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries())
        longTasks.push({ start: e.startTime, duration: e.duration });
    }).observe({ type: "longtask", buffered: true });
  }
  if (performance.setResourceTimingBufferSize) performance.setResourceTimingBufferSize(100000);

  /** The longest task that overlapped [from, to]; 0 when none passed 50 ms; null unsupported. */
  async function longestTask(from, to) {
    if (!longTaskSupported) return null;
    await sleep(60); // entries are delivered after the task
    let longest = 0;
    for (const t of longTasks) {
      if (t.start < to && t.start + t.duration > from) longest = Math.max(longest, t.duration);
    }
    return longest;
  }

  /**
   * Records frame times from `start`; stopping at `end` answers the longest stretch without a
   * frame (the start and end count as frame edges), which a long task shows up as.
   */
  function frameRecorder(start) {
    const times = [start];
    let running = true;
    const tick = (t) => {
      if (!running) return;
      times.push(t);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    return (end) => {
      running = false;
      times.push(end);
      let longest = 0;
      for (let i = 1; i < times.length; i++) longest = Math.max(longest, times[i] - times[i - 1]);
      return longest;
    };
  }

  /** Resolves with check()'s answer as soon as a DOM change makes it truthy (before paint). */
  function whenTrue(check, what, limit = 30000) {
    return new Promise((resolve, reject) => {
      const first = check();
      if (first) {
        resolve(first);
        return;
      }
      const observer = new MutationObserver(() => {
        const value = check();
        if (value) {
          stop();
          resolve(value);
        }
      });
      const timer = setTimeout(() => {
        stop();
        reject(new Error(`${what} didn't happen within ${limit / 1000} s`));
      }, limit);
      const stop = () => {
        observer.disconnect();
        clearTimeout(timer);
      };
      observer.observe(document, {
        childList: true,
        subtree: true,
        attributes: true,
        characterData: true,
      });
    });
  }

  /** Waits frame by frame (at most `frames`) until check() holds; answers whether it did. */
  async function untilFrame(check, frames = 120) {
    for (let i = 0; i < frames; i++) {
      await nextFrame();
      if (check()) return true;
    }
    return false;
  }

  const text = (el) => (el.textContent || "").replace(/\s+/g, " ").trim();
  const nameOf = (el) => (el.getAttribute("aria-label") || text(el)).trim();
  const visible = (el) => el.getClientRects().length > 0;

  /** A button by its accessible name inside the named region (else anywhere). */
  function button(name, regionName) {
    const region = regionName
      ? [...document.querySelectorAll("[aria-label]")].find(
          (el) => el.getAttribute("aria-label") === regionName && visible(el),
        )
      : null;
    const shown = [...(region || document).querySelectorAll("button, [role=button]")].filter(
      visible,
    );
    const found =
      shown.find((el) => nameOf(el) === name) || shown.find((el) => nameOf(el).startsWith(name));
    if (!found) throw new Error(`No button "${name}"${regionName ? ` in ${regionName}` : ""}`);
    return found;
  }

  /** The scrolling box around an element: the message list. */
  function scrollerOf(el) {
    for (let at = el.parentElement; at; at = at.parentElement) {
      const overflow = getComputedStyle(at).overflowY;
      if ((overflow === "auto" || overflow === "scroll") && at.scrollHeight > at.clientHeight) {
        return at;
      }
    }
    return document.scrollingElement;
  }

  /** The list of the open conversation (or of the element `scope` names, e.g. the thread). */
  function list(scope = "main") {
    const row = document.querySelector(`${scope} ${ROW}`);
    if (!row) throw new Error(`No message rows in ${scope}`);
    return scrollerOf(row);
  }
  const rows = (scroller) => scroller.querySelectorAll(ROW);

  /** The oldest message of the list's room the client has loaded. */
  function oldestIn(scroller) {
    for (const row of rows(scroller)) {
      const room = roomOfMessage.get(row.id.replace(/^message-/, ""));
      if (room) return oldest.get(room).id;
    }
    throw new Error("No loaded messages in the list");
  }

  /** How many messages of the list's room the client has loaded (not only those mounted). */
  function loadedIn(scroller) {
    for (const row of rows(scroller)) {
      const room = roomOfMessage.get(row.id.replace(/^message-/, ""));
      if (room) return loaded.get(room).size;
    }
    return rows(scroller).length;
  }

  /** Whether the element's bottom is inside the list's view (the list shows its end). */
  function endShown(el) {
    if (!el.isConnected) return false;
    const box = scrollerOf(el).getBoundingClientRect();
    const r = el.getBoundingClientRect();
    return r.height > 0 && r.bottom <= box.bottom + 2 && r.bottom > box.top;
  }

  /** The first row whose bottom is below the top of the list's view. */
  function firstVisibleRow(scroller) {
    const top = scroller.getBoundingClientRect().top;
    for (const row of rows(scroller)) {
      if (row.getBoundingClientRect().bottom > top + 1) return row;
    }
    return null;
  }

  /** Clicks a conversation in the sidebar and waits until its newest row is painted in view. */
  async function open(name, lastId) {
    const target = button(name, "Rooms");
    const t0 = now();
    const stopFrames = frameRecorder(t0);
    target.click();
    await whenTrue(() => document.getElementById(`message-${lastId}`), `Row ${lastId} showing`);
    const inDocument = now();
    const inView = await untilFrame(() => {
      const el = document.getElementById(`message-${lastId}`);
      return !!el && endShown(el);
    });
    if (!inView) throw new Error(`Row ${lastId} never scrolled into view`);
    await nextTask();
    const t1 = now();
    const longestFrame = stopFrames(t1);
    return {
      ms: t1 - t0,
      // Our script's part (the click to the row in the document), the rest is the engine's.
      scriptMs: inDocument - t0,
      rows: loadedIn(list()),
      mounted: rows(list()).length,
      longestTask: await longestTask(t0, t1),
      longestFrame,
    };
  }

  /** Waits until a row of the page is in the list: the page has been laid out. */
  const pageShown = (scroller, page, what) =>
    whenTrue(
      () => page.ids.some((id) => scroller.querySelector(`#message-${CSS.escape(id)}`)),
      what,
    );

  /** Scrolls to the top until at least `count` messages are loaded; answers the number. */
  async function loadUntil(count) {
    for (;;) {
      const scroller = list();
      const before = loadedIn(scroller);
      if (before >= count) return before;
      const arrived = nextPage(`A page beyond ${before} messages`);
      scroller.scrollTop = 0;
      await pageShown(scroller, await arrived, `Messages beyond ${before} showing`);
      await nextFrame();
      await nextTask();
    }
  }

  /**
   * Scrolls to the top, waits for the older page to be in and the first visible row back
   * where it was; answers the time, that row's drift and the page request's own time.
   */
  async function olderPage() {
    const scroller = list();
    const oldest = oldestIn(scroller);
    let landed = false;
    const arrived = nextPage("An older page").then((page) => {
      landed = true;
      return page;
    });
    const t0 = now();
    const stopFrames = frameRecorder(t0);
    scroller.scrollTop = 0;
    // The rows at the top are mounted when the list takes the move; the view's first row then
    // is the one the page must not move.
    await whenTrue(
      () => scroller.querySelector(`#message-${CSS.escape(oldest)}`),
      "The oldest loaded row mounted",
    );
    const early = landed;
    const ref = firstVisibleRow(scroller);
    const refTop = ref.getBoundingClientRect().top;
    await pageShown(scroller, await arrived, "An older page showing");
    // Looked up by id each time: a row the list unmounted and mounted again is the same row.
    const refNow = () => document.getElementById(ref.id);
    let drift = NaN;
    await untilFrame(() => {
      const el = refNow();
      drift = el ? el.getBoundingClientRect().top - refTop : NaN;
      return Math.abs(drift) <= 2;
    }, 60);
    await nextTask();
    const t1 = now();
    const longestFrame = stopFrames(t1);
    const request = performance
      .getEntriesByType("resource")
      .filter((e) => e.name.includes("before=") && e.startTime >= t0 - 1)
      .pop();
    return {
      ms: t1 - t0,
      rows: loadedIn(scroller),
      mounted: rows(scroller).length,
      drift,
      remounted: refNow() !== ref,
      // The page came before the rows at the top were mounted: the drift says nothing then.
      early,
      requestMs: request ? request.responseEnd - request.startTime : null,
      afterResponseMs: request ? t1 - request.responseEnd : null,
      longestTask: await longestTask(t0, t1),
      longestFrame,
    };
  }

  // One live arrival: armed before the server is told, then awaited.
  let arrival = null;

  /** Starts watching the list's DOM; call just before the message is sent. */
  function armArrival(scope = "main") {
    const scroller = list(scope);
    const known = new Set([...rows(scroller)].map((r) => r.id));
    const records = [];
    const observer = new MutationObserver((batch) => {
      const t = now();
      for (const m of batch) records.push({ t, m });
    });
    observer.observe(scroller, {
      childList: true,
      subtree: true,
      attributes: true,
      characterData: true,
    });
    socket.lastCreated = NaN;
    arrival = { scroller, known, records, observer };
    return known.size;
  }

  /** Rows (by id) that a batch of DOM changes touched, and how many changes were outside rows. */
  function touchedRows(records) {
    const ids = new Set();
    // What changed in each row, briefly: "class on div.pm-msg", "children of span.pm-time"…
    const what = {};
    const describe = (el) =>
      el.nodeType === 1
        ? `${el.tagName.toLowerCase()}${el.classList[0] ? `.${el.classList[0]}` : ""}`
        : "text";
    const note = (id, m, el) => {
      const name = describe(el);
      const kind =
        m.type === "attributes"
          ? `${m.attributeName} on ${name}`
          : m.type === "characterData"
            ? `text in ${name}`
            : `children of ${name} (${[
                ...[...m.addedNodes].map((n) => `+${describe(n)}`),
                ...[...m.removedNodes].map((n) => `-${describe(n)}`),
              ].join(" ")})`;
      (what[id] ??= new Set()).add(kind);
    };
    let outside = 0;
    const rowsIn = (node) => {
      if (node.nodeType !== 1) return [];
      const found = node.matches(ROW) ? [node] : [];
      return found.concat([...node.querySelectorAll(ROW)]);
    };
    for (const { m } of records) {
      const target = m.target.nodeType === 1 ? m.target : m.target.parentElement;
      const row = target && target.closest(ROW);
      if (row) {
        ids.add(row.id);
        note(row.id, m, target);
        continue;
      }
      const moved = [...m.addedNodes, ...m.removedNodes].flatMap(rowsIn);
      if (moved.length) for (const r of moved) ids.add(r.id);
      else outside += 1;
    }
    const changes = Object.fromEntries(Object.entries(what).map(([id, set]) => [id, [...set]]));
    return { ids: [...ids], outside, changes };
  }

  /**
   * Waits for the new row to be painted at the end of the list. Answers the time from the
   * socket event to that paint, and the rows whose DOM changed by then and within `settle` ms.
   */
  async function awaitArrival(settle = 500) {
    const { scroller, known, records, observer } = arrival;
    const row = await whenTrue(
      () => [...rows(scroller)].find((r) => !known.has(r.id)),
      "The new message's row showing",
    );
    await untilFrame(() => endShown(row), 60);
    await nextTask();
    const t1 = now();
    const atPaint = touchedRows(records.filter((r) => r.t <= t1));
    await sleep(settle);
    observer.disconnect();
    const settled = touchedRows(records);
    arrival = null;
    return {
      ms: Number.isFinite(socket.lastCreated) ? t1 - socket.lastCreated : null,
      newId: row.id,
      rowsAtPaint: atPaint.ids.length,
      rowsSettled: settled.ids.length,
      otherRows: settled.ids.filter((id) => id !== row.id),
      otherChanges: Object.entries(settled.changes)
        .filter(([id]) => id !== row.id)
        .map(([id, kinds]) => `${id}: ${kinds.join(", ")}`),
      outsideChanges: settled.outside,
    };
  }

  /** Opens the emoji picker from a row's "Add reaction" and waits for its grid painted. */
  async function openPicker(rowId) {
    const row = document.getElementById(`message-${rowId}`);
    row.focus();
    const add = await whenTrue(
      () => row.querySelector('[aria-label="Add reaction"]'),
      '"Add reaction" showing',
    );
    await nextFrame();
    await nextTask();
    const t0 = now();
    add.click();
    await whenTrue(() => document.querySelector(".pm-emoji-grid .pm-emoji-cell"), "The emoji grid");
    await untilFrame(() => {
      const cell = document.querySelector(".pm-emoji-grid .pm-emoji-cell");
      return !!cell && getComputedStyle(cell).visibility !== "hidden";
    }, 60);
    await nextTask();
    const t1 = now();
    add.click(); // the same button closes it
    await whenTrue(() => !document.querySelector(".pm-emoji-picker"), "The picker closing");
    await nextFrame();
    return { ms: t1 - t0 };
  }

  /**
   * Scrolls the list from the end to the top and back, set in each frame's callback, at least
   * `step` pixels a frame and at most `frames` frames each way; answers the gaps between frames.
   */
  async function sweep(minStep, frames) {
    const scroller = list();
    const step = Math.max(minStep, Math.ceil(scroller.scrollHeight / frames));
    scroller.scrollTop = scroller.scrollHeight;
    await nextFrame();
    await nextTask();
    const gaps = [];
    const run = (direction) =>
      new Promise((resolve) => {
        let last = null;
        const tick = (t) => {
          if (last !== null) gaps.push(t - last);
          last = t;
          const before = scroller.scrollTop;
          scroller.scrollTop = before + direction * step;
          if (Math.abs(scroller.scrollTop - before) < 1) resolve();
          else requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
    const height = scroller.scrollHeight;
    await run(-1);
    await run(1);
    return { gaps, height, step, rows: loadedIn(scroller), mounted: rows(scroller).length };
  }

  window.__pmBench = {
    socket,
    longTaskSupported,
    open,
    loadUntil,
    olderPage,
    armArrival,
    awaitArrival,
    openPicker,
    sweep,
    rowCount: () => loadedIn(list()),
    // The helpers, for the conversation probe (conversation-probe.js) loaded after this one.
    lib: {
      ROW,
      now,
      nextFrame,
      nextTask,
      sleep,
      longestTask,
      frameRecorder,
      whenTrue,
      untilFrame,
      button,
      scrollerOf,
      list,
      rows,
      loadedIn,
      endShown,
    },
    /** Addresses the page has fetched that contain `part`. */
    requested: (part) =>
      performance
        .getEntriesByType("resource")
        .map((e) => e.name)
        .filter((name) => name.includes(part)),
  };
})();
