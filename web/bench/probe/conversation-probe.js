// In-page timing for the composer and thread figures, shared by the Chromium bench
// (web/bench/chromium/conversation.spec.ts) and the real program's
// (native/bench/conversation_webkit.mjs). Evaluated after room-probe.js, whose helpers it uses;
// it defines window.__pmConv and touches nothing else but Storage.prototype.setItem, which it
// wraps to count the writes of the drafts store.
//
// A key's time runs from its keydown event (the event's own time stamp, so the wait for the
// page's thread counts) to the first frame painted after the editor's DOM changed for it:
// that frame has run and a task queued from its requestAnimationFrame has run.
(() => {
  if (window.__pmConv) return;
  const bench = window.__pmBench;
  if (!bench) throw new Error("room-probe.js must be evaluated first");
  const {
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
    rows,
    list,
    endShown,
  } = bench.lib;

  const DRAFTS_KEY = "pellmora.drafts.v1";
  const counts = { draftWrites: 0 };
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    if (key === DRAFTS_KEY) counts.draftWrites += 1;
    return setItem.call(this, key, value);
  };

  const THREAD = ".pm-thread";

  /** The composer's editable element in the main view ("main") or the thread ("thread"). */
  function editor(scope) {
    const box = document.querySelector(
      `${scope === "thread" ? THREAD : "main.pm-main"} .pm-composer__input`,
    );
    if (!box) throw new Error(`No composer in ${scope}`);
    return box.isContentEditable && box.getAttribute("contenteditable") === "true"
      ? box
      : box.querySelector('[contenteditable="true"]') || box;
  }

  /** Everything observed in `el`'s subtree counts as a change. */
  function countChanges(el) {
    const seen = { changes: 0 };
    if (!el) return { seen, stop: () => seen.changes };
    const observer = new MutationObserver((batch) => {
      seen.changes += batch.length;
    });
    observer.observe(el, { childList: true, subtree: true, attributes: true, characterData: true });
    return {
      seen,
      stop: () => {
        seen.changes += observer.takeRecords().length;
        observer.disconnect();
        return seen.changes;
      },
    };
  }

  /**
   * Pastes `text` as plain text at the end of the composer (the way a paste from another
   * program arrives); answers the time to the pasted content painted and the editor's size.
   */
  async function paste(scope, text) {
    const el = editor(scope);
    el.focus();
    if (el.textContent.trim()) caret(scope, "end");
    await nextFrame();
    const before = el.textContent.length;
    const data = new DataTransfer();
    data.setData("text/plain", text);
    const t0 = now();
    el.dispatchEvent(
      new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }),
    );
    await whenTrue(() => el.textContent.length > before, "The pasted text showing");
    await nextFrame();
    await nextTask();
    const t1 = now();
    await sleep(1000); // past the drafts store's write delay, so the paste's write is done
    return {
      ms: t1 - t0,
      chars: el.textContent.length,
      mentions: el.querySelectorAll(".pm-mention").length,
      listItems: el.querySelectorAll("li").length,
      codeLines: [...el.querySelectorAll("pre")].reduce(
        (n, pre) => n + pre.textContent.split("\n").length,
        0,
      ),
    };
  }

  /**
   * Puts the caret at the end of the last paragraph ("end") or in the middle of the paragraph
   * nearest the middle of the text ("middle"); answers the characters before it.
   */
  function caret(scope, where) {
    const el = editor(scope);
    const paragraphs = [...el.querySelectorAll("p")].filter((p) => !p.closest("pre, li"));
    if (!paragraphs.length) throw new Error("The draft has no paragraph");
    let target = paragraphs.at(-1);
    if (where === "middle") {
      const half = el.textContent.length / 2;
      let passed = 0;
      const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        passed += node.data.length;
        const p = node.parentElement.closest("p");
        if (passed >= half && p && paragraphs.includes(p)) {
          target = p;
          break;
        }
      }
    }
    const texts = [];
    const walker = document.createTreeWalker(target, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.parentElement.closest(".pm-mention, .pm-room-ref")) texts.push(node);
    }
    if (!texts.length) throw new Error("The paragraph has no plain text");
    const node = where === "middle" ? texts[texts.length >> 1] : texts.at(-1);
    const offset = where === "middle" ? node.data.length >> 1 : node.data.length;
    el.focus();
    getSelection().collapse(node, offset);
    const range = document.createRange();
    range.setStart(el, 0);
    range.setEnd(node, offset);
    return range.toString().length;
  }

  // A burst of keys being timed.
  let burst = null;

  /**
   * Starts timing keys in the composer: each keydown until its change is painted. Also counts
   * the DOM changes in the message list and the header above it, and the drafts store's writes.
   */
  function armKeys(scope) {
    const el = editor(scope);
    const samples = [];
    let pending = [];
    const onKey = (event) => {
      if (event.target instanceof Node && el.contains(event.target)) {
        pending.push(event.timeStamp);
      }
    };
    document.addEventListener("keydown", onKey, true);
    const typed = new MutationObserver(() => {
      if (!pending.length) return;
      const starts = pending;
      pending = [];
      requestAnimationFrame(() =>
        setTimeout(() => {
          const t1 = now();
          for (const t0 of starts) samples.push(t1 - t0);
        }, 0),
      );
    });
    typed.observe(el, { childList: true, subtree: true, characterData: true });
    const main = document.querySelector("main.pm-main");
    let listEl = null;
    try {
      listEl = main && main.querySelector(ROW) ? list("main.pm-main") : null;
    } catch {
      listEl = null;
    }
    const listChanges = countChanges(listEl);
    const headerChanges = countChanges(main && main.querySelector(".pm-pane-header"));
    counts.draftWrites = 0;
    const t0 = now();
    burst = {
      samples,
      stop() {
        document.removeEventListener("keydown", onKey, true);
        typed.disconnect();
        return {
          from: t0,
          to: now(),
          listChanges: listChanges.stop(),
          headerChanges: headerChanges.stop(),
          listWatched: !!listEl,
        };
      },
    };
    return true;
  }

  /** Resolves once `count` keys of the burst have been painted. */
  async function awaitKeys(count) {
    for (let i = 0; i < 600 && burst.samples.length < count; i++) await nextFrame();
    if (burst.samples.length < count) {
      throw new Error(`Only ${burst.samples.length} of ${count} keys showed in the composer`);
    }
    return burst.samples.length;
  }

  /**
   * Ends the burst after `settle` ms (past the drafts store's write delay); answers the key
   * times, the list's and header's DOM changes and the draft writes.
   */
  async function stopKeys(settle = 1000) {
    const current = burst;
    await sleep(settle);
    const ended = current.stop();
    burst = null;
    return {
      samples: current.samples,
      // From arming to the last key's paint: the pace the keys came at.
      typingMs: ended.to - settle - ended.from,
      listChanges: ended.listChanges,
      headerChanges: ended.headerChanges,
      listWatched: ended.listWatched,
      draftWrites: counts.draftWrites,
      longestTask: await longestTask(ended.from, ended.to),
    };
  }

  /** Empties the composer (select all, delete) and waits past the draft write. */
  async function clearComposer(scope) {
    const el = editor(scope);
    el.focus();
    const range = document.createRange();
    range.selectNodeContents(el);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    await nextFrame();
    return el.textContent.length;
  }

  /** The thread's "N replies" button on the root's row in the main list. */
  function repliesButton(rootId) {
    const row = document.querySelector(`main.pm-main [id="message-${rootId}"]`);
    if (!row) throw new Error(`No row for the thread root ${rootId}`);
    const found = [...row.querySelectorAll("button")].find((b) =>
      /\d[\d,]* repl/i.test(b.getAttribute("aria-label") || b.textContent || ""),
    );
    if (!found) throw new Error(`No replies button on ${rootId}`);
    return found;
  }

  /** Opens the thread from its root's row until its last reply is painted in view. */
  async function openThread(rootId, lastId) {
    const target = repliesButton(rootId);
    const t0 = now();
    const stopFrames = frameRecorder(t0);
    target.click();
    const selector = `${THREAD} [id="message-${lastId}"]`;
    await whenTrue(() => document.querySelector(selector), `Reply ${lastId} showing`);
    const inView = await untilFrame(() => {
      const el = document.querySelector(selector);
      return !!el && endShown(el);
    });
    if (!inView) throw new Error(`Reply ${lastId} never scrolled into view`);
    await nextTask();
    const t1 = now();
    const longestFrame = stopFrames(t1);
    return {
      ms: t1 - t0,
      rows: rows(list(THREAD)).length,
      longestTask: await longestTask(t0, t1),
      longestFrame,
    };
  }

  /** Closes the thread panel and waits until it is gone. */
  async function closeThread() {
    button("Close thread", "Thread").click();
    await whenTrue(() => !document.querySelector(THREAD), "The thread closing");
    await nextFrame();
    await nextTask();
    return true;
  }

  /**
   * Drags the thread's edge `frames` frames wider by `step` px a frame and back, one pointer
   * move in each frame's callback; answers the gaps between frames and the widths reached.
   */
  async function dragWidth(step, frames) {
    const panel = document.querySelector(THREAD);
    const handle = panel && panel.querySelector('[role="separator"][aria-label^="Resize"]');
    if (!handle) throw new Error("No resize handle on the thread");
    const box = handle.getBoundingClientRect();
    const y = box.top + box.height / 2;
    let x = box.left + box.width / 2;
    const pointer = (type) =>
      handle.dispatchEvent(
        new PointerEvent(type, {
          pointerId: 1,
          pointerType: "mouse",
          isPrimary: true,
          button: 0,
          buttons: type === "pointerup" ? 0 : 1,
          clientX: x,
          clientY: y,
          bubbles: true,
          cancelable: true,
          composed: true,
        }),
      );
    const startWidth = panel.getBoundingClientRect().width;
    pointer("pointerdown");
    await nextFrame();
    let widest = startWidth;
    const gaps = [];
    await new Promise((resolve) => {
      let last = null;
      let frame = 0;
      const tick = (t) => {
        if (last !== null) gaps.push(t - last);
        last = t;
        if (frame === frames * 2) {
          resolve();
          return;
        }
        x += frame < frames ? -step : step;
        frame += 1;
        pointer("pointermove");
        // The width the drag set, read without forcing a layout in the frame.
        widest = Math.max(widest, parseFloat(panel.style.width) || 0);
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    pointer("pointerup");
    await nextFrame();
    const endWidth = panel.getBoundingClientRect().width;
    if (widest <= startWidth) throw new Error("Dragging the edge didn't widen the thread");
    return { gaps, startWidth, widest, endWidth, rows: rows(list(THREAD)).length };
  }

  window.__pmConv = {
    counts,
    paste,
    caret,
    armKeys,
    awaitKeys,
    stopKeys,
    clearComposer,
    openThread,
    closeThread,
    dragWidth,
  };
})();
