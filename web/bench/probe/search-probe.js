// In-page timing for the search dialog's figures (web/bench/chromium/search.spec.ts).
// Evaluated after room-probe.js, whose helpers it uses; it defines window.__pmSearch and
// touches nothing else.
//
// A key's time runs from its keydown event (the event's own time stamp, so the wait for the
// page's thread counts) to the first frame painted after the field's "input" event: that frame
// has run and a task queued from its requestAnimationFrame has run. React renders a typed key
// at once (a discrete event's update), so the dialog's new results are in that frame. Keys
// that change no result (a trailing space) are timed the same way.
(() => {
  if (window.__pmSearch) return;
  const bench = window.__pmBench;
  if (!bench) throw new Error("room-probe.js must be evaluated first");
  const { now, nextFrame, nextTask, sleep, longestTask, whenTrue, untilFrame } = bench.lib;

  const INPUT = ".pm-search .pm-search__input";
  const ROWS = ".pm-search .pm-search__row";
  // The list mounts only the rows near its view; each row says how many there are in all.
  const results = () => {
    const row = document.querySelector(ROWS);
    return row ? Number(row.getAttribute("aria-setsize")) : 0;
  };
  const painted = () =>
    new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(now()), 0)));

  // Ctrl+K to the dialog painted with its field focused.
  let opening = null;

  /** Notes the next keydown; call just before pressing the key that opens the dialog. */
  function armOpen() {
    opening = { t0: NaN };
    const onKey = (event) => {
      opening.t0 = event.timeStamp;
      document.removeEventListener("keydown", onKey, true);
    };
    document.addEventListener("keydown", onKey, true);
    return true;
  }

  async function awaitOpen() {
    // Focus moves in an effect after the dialog's first commit, with no DOM change to observe.
    const focused = () => !!document.activeElement?.matches(INPUT);
    if (!(await untilFrame(focused, 600))) throw new Error("The search field never had focus");
    const t1 = await painted();
    const { t0 } = opening;
    opening = null;
    return { ms: t1 - t0, longestTask: await longestTask(t0, t1) };
  }

  // A burst of keys being timed.
  let burst = null;

  /** Starts timing keys typed into the search field. */
  function armKeys() {
    const input = document.querySelector(INPUT);
    if (!input) throw new Error("The search dialog isn't open");
    const keys = [];
    let pending = [];
    const onKey = (event) => {
      if (event.target === input) pending.push(event.timeStamp);
    };
    // The input event before React's listener (window, capturing) and after it (the document,
    // bubbling): React renders and commits a typed key in between.
    let inputAt = NaN;
    const beforeReact = () => {
      inputAt = now();
    };
    const onInput = () => {
      const starts = pending;
      pending = [];
      const value = input.value;
      const reactAt = now();
      const react = reactAt - inputAt;
      painted().then((t1) => {
        const rows = results();
        const mounted = document.querySelectorAll(ROWS).length;
        for (const t0 of starts) {
          keys.push({
            ms: t1 - t0,
            t0,
            t1,
            value,
            rows,
            mounted,
            react,
            toInput: inputAt - t0,
            afterReact: t1 - reactAt,
          });
        }
      });
    };
    // Whatever changes outside the dialog while typing, briefly: "class on li.pm-x"…
    const outside = new Map();
    const describe = (node) =>
      node && node.nodeType === 1
        ? `${node.tagName.toLowerCase()}${node.classList[0] ? `.${node.classList[0]}` : ""}`
        : "text";
    const watcher = new MutationObserver((batch) => {
      for (const m of batch) {
        const target = m.target.nodeType === 1 ? m.target : m.target.parentElement;
        if (target && target.closest(".pm-search-scrim")) continue;
        if (
          m.type === "childList" &&
          [...m.addedNodes, ...m.removedNodes].some(
            (n) => n.nodeType === 1 && n.matches(".pm-search-scrim"),
          )
        )
          continue;
        const what =
          m.type === "attributes"
            ? `${m.attributeName} on ${describe(target)}`
            : `${m.type} in ${describe(target)}`;
        outside.set(what, (outside.get(what) ?? 0) + 1);
      }
    });
    watcher.observe(document, {
      childList: true,
      subtree: true,
      attributes: true,
      characterData: true,
    });
    document.addEventListener("keydown", onKey, true);
    window.addEventListener("input", beforeReact, true);
    // Bubbling to the document: React's own listener at its root has handled it by then.
    document.addEventListener("input", onInput);
    const t0 = now();
    burst = {
      keys,
      stop() {
        document.removeEventListener("keydown", onKey, true);
        document.removeEventListener("input", onInput);
        window.removeEventListener("input", beforeReact, true);
        watcher.disconnect();
        return { from: t0, to: now(), outside: [...outside].map(([what, n]) => `${what} ×${n}`) };
      },
    };
    return true;
  }

  /** Resolves once `count` keys of the burst have been painted. */
  async function awaitKeys(count) {
    for (let i = 0; i < 600 && burst.keys.length < count; i++) await nextFrame();
    if (burst.keys.length < count) {
      throw new Error(`Only ${burst.keys.length} of ${count} keys showed in the search field`);
    }
    return burst.keys.length;
  }

  /**
   * Ends the burst; answers each key's time, query so far, results and rows mounted, and longest
   * task.
   */
  async function stopKeys() {
    const current = burst;
    burst = null;
    await nextFrame();
    await nextTask();
    const { outside } = current.stop();
    const keys = [];
    for (const k of current.keys) {
      keys.push({
        ms: k.ms,
        value: k.value,
        rows: k.rows,
        mounted: k.mounted,
        toInput: k.toInput,
        react: k.react,
        afterReact: k.afterReact,
        longestTask: await longestTask(k.t0, k.t1),
      });
    }
    return { keys, outside };
  }

  /** Empties the field through its "Clear" button and waits for the paint. */
  async function clear() {
    const button = document.querySelector(".pm-search .pm-search__clear");
    if (button) button.click();
    await whenTrue(
      () => !document.querySelector(".pm-search .pm-search__clear"),
      "The field cleared",
    );
    await sleep(50);
    return document.querySelectorAll(ROWS).length;
  }

  window.__pmSearch = { armOpen, awaitOpen, armKeys, awaitKeys, stopKeys, clear };
})();
