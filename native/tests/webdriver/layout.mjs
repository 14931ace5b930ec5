// Layout checks and pictures of the real program's screens, for specs that walk them:
//
//   await settle(app);                          // fonts loaded, transitions finished
//   assert.deepEqual(await layoutFaults(app), []);  // geometry, and every control reachable
//   await saveScreen(app, "connect-light-1280x800");
//   const shown = await inPage(app, "return shownText(arguments[0]);", "Live");
//
// The checks read the page's geometry in WebKitGTK itself, which is what a person sees;
// Chromium lays some of these screens out differently.

import { mkdirSync, renameSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { PNG } from "pngjs";

import { coveredLayers } from "./layout-covering.mjs";
import { MACHINE_MS, withTimeout } from "./session.mjs";
import { waitFor } from "./standin.mjs";

/** Where the pictures of the screens go, for review. */
export const SCREENS_DIR = join(dirname(fileURLToPath(import.meta.url)), "screens");

// Page-side helpers that every probe below starts with.
//   hidden(el)        not seen: no boxes, visibility hidden, fully transparent, or clipped to
//                     nothing (screen-reader-only text)
//   describe(el)      a short name for an element in a fault's sentence
//   clippers(el)      the ancestors whose overflow clips `el`, nearest first, following the
//                     containing blocks (a fixed menu isn't clipped by the sidebar it sits in)
//   topmost(el)       whether the point at the middle of `el` hits `el` (nothing covers it)
//   textRects(node)   the boxes of a text node's lines
//   shownText(text)   the visible elements whose own text is exactly `text`
const PAGE = `
  const hidden = (el) => {
    if (el.getClientRects().length === 0) return true;
    for (let a = el; a; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.visibility === "hidden" || s.visibility === "collapse") return true;
      if (Number(s.opacity) === 0) return true;
      if (s.position === "absolute" && s.clip !== "auto" && s.clip !== "") return true;
      const r = a.getBoundingClientRect();
      if ((r.width <= 1 || r.height <= 1) && s.overflow !== "visible") return true;
    }
    return false;
  };
  const describe = (el) => {
    let name = el.tagName.toLowerCase();
    const cls = typeof el.className === "string" ? el.className.trim().split(/\\s+/)[0] : "";
    if (cls) name += "." + cls;
    const label = el.getAttribute("aria-label");
    if (label) name += '[aria-label="' + label + '"]';
    return name;
  };
  const holdsFixed = (s) =>
    s.transform !== "none" || s.filter !== "none" || s.perspective !== "none" ||
    /paint|layout|strict|content/.test(s.contain || "") ||
    /transform|perspective|filter/.test(s.willChange || "");
  const clippers = (el) => {
    const found = [];
    // Which ancestors are still in the containing-block chain.
    let wanted = null;
    for (let a = el; a && a !== document.documentElement; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (a !== el && wanted && !wanted(s)) continue;
      wanted = null;
      if (s.overflowX !== "visible" || s.overflowY !== "visible") found.push([a, s]);
      if (s.position === "fixed") wanted = holdsFixed;
      else if (s.position === "absolute") wanted = (t) => t.position !== "static" || holdsFixed(t);
    }
    return found;
  };
  const topmost = (el) => {
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return !!hit && (hit === el || el.contains(hit));
  };
  const textRects = (node) => {
    const range = document.createRange();
    range.selectNodeContents(node);
    return [...range.getClientRects()].filter((r) => r.width > 0 && r.height > 0);
  };
  const ownText = (el) =>
    [...el.childNodes].filter((n) => n.nodeType === 3).map((n) => n.data).join("")
      .replace(/\\s+/g, " ").trim();
  const shownText = (text) =>
    [...document.body.querySelectorAll("*")].filter((el) =>
      (ownText(el) === text ||
        (el.textContent.replace(/\\s+/g, " ").trim() === text &&
          ![...el.children].some((c) => c.textContent.replace(/\\s+/g, " ").trim() === text))) &&
      !hidden(el));
`;

/** Runs `body` in the page after the helpers above; answers what it returns. */
export function inPage(app, body, ...args) {
  return withTimeout(app.driver.executeScript(PAGE + body, ...args), MACHINE_MS, "Reading the page");
}

/**
 * Waits until `element` has kept its place for 10 animation frames in a row. A row measured
 * late, or a bar that shows above a list, can move a button between finding it and clicking
 * it, and the click then lands on whatever took its place.
 */
export async function heldStill(app, element, what) {
  const script = `
    const [el, done] = arguments;
    let last = "";
    let still = 0;
    const tick = () => {
      const r = el.getBoundingClientRect();
      const now = [r.x, r.y, r.width, r.height].join(",");
      still = now === last ? still + 1 : 0;
      last = now;
      if (still >= 10) done(true);
      else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);`;
  await withTimeout(app.driver.executeAsyncScript(script, element), 15000, `${what} holding still`);
}

// Answers whether every font face in use has loaded and no transition or animation that ends
// is still running. Endless ones (a spinner, the connecting dot) never settle and are left
// alone.
const SETTLED = `
  const done = arguments[arguments.length - 1];
  document.fonts.ready.then(() => {
    const moving = document.getAnimations().filter((a) => {
      if (a.playState !== "running" && a.playState !== "pending") return false;
      const end = a.effect && a.effect.getComputedTiming().endTime;
      return Number.isFinite(end);
    });
    const waiting = document.fonts.status !== "loaded";
    // Two frames, so what the last change drew is on the screen.
    requestAnimationFrame(() => requestAnimationFrame(() =>
      done(JSON.stringify({ moving: moving.length, waiting }))));
  });`;

/** Waits until fonts have loaded and finite animations and transitions have ended. */
export async function settle(app, ms = MACHINE_MS) {
  await waitFor(
    "The page settling (fonts loaded, transitions done)",
    async () => {
      const state = JSON.parse(
        await withTimeout(app.driver.executeAsyncScript(SETTLED), MACHINE_MS, "Reading the page"),
      );
      return state.moving === 0 && !state.waiting;
    },
    ms,
  );
}

// The layout faults of the page, as sentences:
// - the document scrolls, or is wider than the window;
// - the app frame, or a menu, dialog or toast put on the body, reaches past the window;
// - a pane scrolls sideways (code and terminal blocks, `pre`, may: they are meant to, and so
//   may boards, whose columns sit side by side with buttons to scroll them);
// - text is cut: a line of text reaches past a box that clips it (or past the window),
//   unless that box ends it with an ellipsis or a line clamp, or scrolls to show it, or the
//   text is replaced by a picture (transparent over a background image), or it is a drawing
//   that pans and zooms ([data-pans]), whose edge cuts what lies beyond by design.
const FAULTS = `
  const faults = [];
  const vw = document.documentElement.clientWidth;
  const vh = document.documentElement.clientHeight;
  const SLACK = 1;
  const snippet = (s) => {
    const t = s.replace(/\\s+/g, " ").trim();
    return t.length > 60 ? t.slice(0, 57) + "…" : t;
  };

  const se = document.scrollingElement || document.documentElement;
  if (se.scrollHeight > se.clientHeight) {
    faults.push("the document scrolls: " + se.scrollHeight + " px tall in a " + se.clientHeight +
      " px window");
  }
  if (se.scrollWidth > se.clientWidth) {
    faults.push("the document is " + se.scrollWidth + " px wide in a " + se.clientWidth +
      " px window");
  }

  for (const el of document.body.children) {
    if (el.tagName === "SCRIPT" || el.tagName === "TEMPLATE" || hidden(el)) continue;
    for (const box of el.id === "root" ? [...el.children] : [el]) {
      if (hidden(box)) continue;
      const r = box.getBoundingClientRect();
      if (r.right > vw + SLACK || r.bottom > vh + SLACK || r.left < -SLACK || r.top < -SLACK) {
        faults.push(describe(box) + " reaches past the " + vw + "×" + vh + " window: " +
          Math.round(r.left) + "," + Math.round(r.top) + " to " + Math.round(r.right) + "," +
          Math.round(r.bottom));
      }
    }
  }

  for (const el of document.body.querySelectorAll("*")) {
    const s = getComputedStyle(el);
    if (s.overflowX !== "auto" && s.overflowX !== "scroll") continue;
    if (el.scrollWidth <= el.clientWidth + SLACK) continue;
    if (el.tagName === "PRE" || el.tagName === "TEXTAREA" || hidden(el)) continue;
    if (el.classList.contains("pm-side-scroller__track")) continue;
    faults.push(describe(el) + " scrolls sideways: " + el.scrollWidth + " px of content in " +
      el.clientWidth + " px");
  }

  const seen = new Set();
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.data.trim()) continue;
    const el = node.parentElement;
    if (
      !el ||
      el.closest("script, style, noscript, textarea, select, option, [data-pans]") ||
      hidden(el)
    ) {
      continue;
    }
    // A picture that stands in for its text (a custom emoji): the text is meant to be out of
    // sight, pushed aside and drawn transparent.
    const own = getComputedStyle(el);
    if (own.backgroundImage !== "none" && own.color === "rgba(0, 0, 0, 0)") continue;
    const rects = textRects(node);
    if (rects.length === 0) continue;
    const text = {
      left: Math.min(...rects.map((r) => r.left)),
      top: Math.min(...rects.map((r) => r.top)),
      right: Math.max(...rects.map((r) => r.right)),
      bottom: Math.max(...rects.map((r) => r.bottom)),
    };
    let ellipsis = false;
    let clamp = false;
    for (let a = el; a && a !== document.body; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.textOverflow === "ellipsis") ellipsis = true;
      if (s.webkitLineClamp && s.webkitLineClamp !== "none") clamp = true;
    }
    let fault = null;
    let scrolls = false;
    for (const [a, s] of clippers(el)) {
      const box = a.getBoundingClientRect();
      const left = box.left + a.clientLeft;
      const top = box.top + a.clientTop;
      const right = left + a.clientWidth;
      const bottom = top + a.clientHeight;
      const scrollsX = s.overflowX === "auto" || s.overflowX === "scroll";
      const scrollsY = s.overflowY === "auto" || s.overflowY === "scroll";
      if (s.overflowX !== "visible" && !ellipsis &&
          (text.right > right + SLACK || text.left < left - SLACK)) {
        if (scrollsX) scrolls = true;
        else fault = fault || "past the side of " + describe(a);
      }
      // Below the fold of a pane that scrolls is fine; in a box that clips, it's cut.
      if (s.overflowY !== "visible" && !clamp &&
          (text.bottom > bottom + SLACK || text.top < top - SLACK)) {
        if (scrollsY) scrolls = true;
        else fault = fault || "past the bottom of " + describe(a);
      }
      if (scrollsX || scrollsY) break;
    }
    if (!fault && !scrolls && !ellipsis && (text.right > vw + SLACK || text.left < -SLACK)) {
      fault = "past the side of the window";
    }
    if (!fault) continue;
    const line = 'text "' + snippet(node.data) + '" is cut: ' + fault;
    if (!seen.has(line)) faults.push(line);
    seen.add(line);
  }
  return JSON.stringify(faults);`;

// One-line controls whose label wraps, as sentences. A button (the kit's, or one drawn as a
// button: bordered or filled), a tab, a chip or badge, a segmented control's option, and a
// hint marked [data-one-line] must hold their label on one line: text that is taller than
// one line box has wrapped. A control that stacks its text by design (a title over a detail,
// each a block of its own, or a button laid out as a column) is a card, not a one-line
// control, and text that keeps its own line breaks (a file's first lines in its preview) is
// meant to take lines: both are left alone.
const WRAPPED = `
  const faults = [];
  const CONTROLS = "button, [role=button], [role=tab], [role=radio], [aria-pressed], " +
    ".pm-badge, [class*=segmented] > *, [data-one-line]";
  // Labels only: a plain button drawn as text (a card's title, a link) may wrap.
  const ALWAYS = "[role=tab], [role=radio], [aria-pressed], .pm-badge, [class*=segmented] > *, " +
    "[data-one-line]";
  const transparent = (c) => !c || c === "transparent" || /rgba\\(.*,\\s*0\\)$/.test(c);
  const drawn = (el, s) =>
    el.classList.contains("pm-btn") || !transparent(s.backgroundColor) ||
    ["Top", "Right", "Bottom", "Left"].some((side) =>
      parseFloat(s["border" + side + "Width"]) >= 1 && s["border" + side + "Style"] !== "none" &&
      !transparent(s["border" + side + "Color"]));
  // A chip by its own class: "pm-chip", "tp-chip--quiet", "pm-git__chip", not "pm-chips".
  const chip = (el) => typeof el.className === "string" &&
    el.className.split(/\\s+/).some((c) => /(^|[-_])chip(--[\\w-]+)?$/.test(c));
  const oneLine = (el) => chip(el) || el.matches(ALWAYS) ||
    (el.matches(CONTROLS) && drawn(el, getComputedStyle(el)));
  // The element whose line boxes hold a text node: its nearest ancestor that isn't inline.
  const lineHolder = (node, top) => {
    let a = node.parentElement;
    while (a !== top && /^inline$|^contents$/.test(getComputedStyle(a).display)) a = a.parentElement;
    return a;
  };
  for (const el of document.body.querySelectorAll(CONTROLS + ", [class*=chip]")) {
    if (el.closest("[data-pans]") || hidden(el) || !oneLine(el)) continue;
    // A button that lays its text out in a column (a bio, a choice with its detail) is a card.
    const s = getComputedStyle(el);
    if (!chip(el) && !el.matches(ALWAYS) && /flex/.test(s.display) && /column/.test(s.flexDirection)) {
      continue;
    }
    // Text of a nested one-line control is its own.
    const groups = new Map();
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (!n.data.trim() || hidden(n.parentElement)) continue;
      // Lines it keeps from its text (a preview of a file's first lines) are meant.
      if (n.data.trim().includes("\\n") &&
          /pre|break-spaces/.test(getComputedStyle(n.parentElement).whiteSpace)) {
        continue;
      }
      let inner = n.parentElement;
      while (inner !== el && !oneLine(inner)) inner = inner.parentElement;
      if (inner !== el) continue;
      const rects = textRects(n);
      if (rects.length === 0) continue;
      const holder = lineHolder(n, el);
      if (!groups.has(holder)) groups.set(holder, []);
      groups.get(holder).push(...rects);
    }
    const bands = [...groups.values()].map((rects) => ({
      top: Math.min(...rects.map((r) => r.top)),
      bottom: Math.max(...rects.map((r) => r.bottom)),
      line: Math.max(...rects.map((r) => r.height)),
    }));
    // Blocks one above another: stacked by design.
    const stacked = bands.some((a) => bands.some((b) => a !== b && b.top >= a.bottom - 1));
    if (stacked) continue;
    const wrapped = bands.find((b) => b.bottom - b.top > 1.5 * b.line);
    if (!wrapped) continue;
    const text = el.textContent.replace(/\\s+/g, " ").trim();
    faults.push(describe(el) + ' "' + (text.length > 40 ? text.slice(0, 39) + "…" : text) +
      '" wraps: its label is ' + Math.round(wrapped.bottom - wrapped.top) + " px tall, " +
      Math.round((wrapped.bottom - wrapped.top) / wrapped.line) + " lines of " +
      Math.round(wrapped.line) + " px");
  }
  return JSON.stringify(faults);`;

// Boxes whose text touches their side, as sentences. A box is drawn with a border or a
// background of its own (one the box behind it doesn't share); its text (the text no inner
// box holds) must stand at least a pixel off each drawn side: text flush with it means the
// box has no inner padding. Only the sides are measured: above and below, a line's leading
// gives room, and a tag's line box is its height by design. Inline boxes (a highlight, inline
// code), text a box scrolls sideways, text well past a side (a pop-over laid out beyond the
// box it belongs to) and text cut or scrolled by a box inside it are left alone (cut text is
// the check above's).
const FLUSH = `
  const faults = [];
  const transparent = (c) => !c || c === "transparent" || /rgba\\(.*,\\s*0\\)$/.test(c);
  const snippet = (s) => {
    const t = s.replace(/\\s+/g, " ").trim();
    return t.length > 40 ? t.slice(0, 39) + "…" : t;
  };
  // The colour seen behind an element: the first ancestor's that paints one.
  const behind = (el) => {
    for (let a = el; a; a = a.parentElement) {
      const c = getComputedStyle(a).backgroundColor;
      if (!transparent(c)) return c;
    }
    return "rgb(255, 255, 255)";
  };
  const SIDES = ["Top", "Right", "Bottom", "Left"];
  const boxes = new Map();
  // Which sides of an element are drawn edges; null when it isn't a box.
  const edges = (el) => {
    if (boxes.has(el)) return boxes.get(el);
    const s = getComputedStyle(el);
    let sides = null;
    if (!/^inline$|^contents$/.test(s.display)) {
      const filled = (!transparent(s.backgroundColor) &&
        s.backgroundColor !== behind(el.parentElement)) || s.backgroundImage !== "none";
      const bordered = SIDES.filter((side) =>
        parseFloat(s["border" + side + "Width"]) >= 1 && !/none|hidden/.test(s["border" + side + "Style"]) &&
        !transparent(s["border" + side + "Color"]) && s["border" + side + "Color"] !== s.backgroundColor);
      if (filled) sides = SIDES;
      else if (bordered.length > 0) sides = bordered;
    }
    boxes.set(el, sides);
    return sides;
  };
  const seen = new Set();
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.data.trim()) continue;
    const el = node.parentElement;
    if (!el || el.closest("script, style, noscript, textarea, select, option, [data-pans]") ||
        hidden(el)) {
      continue;
    }
    let box = el;
    while (box && box !== document.body && !edges(box)) box = box.parentElement;
    if (!box || box === document.body || seen.has(box)) continue;
    const rects = textRects(node);
    if (rects.length === 0) continue;
    const s = getComputedStyle(box);
    const r = box.getBoundingClientRect();
    const inner = { Left: r.left + box.clientLeft, Right: r.left + box.clientLeft + box.clientWidth };
    const text = {
      Left: Math.min(...rects.map((t) => t.left)),
      Right: Math.max(...rects.map((t) => t.right)),
    };
    const scrollsX = box.scrollWidth > box.clientWidth + 1 && s.overflowX !== "visible";
    let ellipsis = false;
    for (let a = el; a !== box.parentElement; a = a.parentElement) {
      if (getComputedStyle(a).textOverflow === "ellipsis") ellipsis = true;
    }
    const room = { Left: text.Left - inner.Left, Right: inner.Right - text.Right };
    const cut = clippers(el).some(([a]) => {
      if (a === box || !box.contains(a)) return false;
      const c = a.getBoundingClientRect();
      const left = c.left + a.clientLeft;
      return text.Left < left - 1 || text.Right > left + a.clientWidth + 1;
    });
    if (cut || scrollsX) continue;
    // Flush is within a pixel either way; text well past a side is a layer that floats out
    // of its box (a pop-over) or cut text.
    const touched = edges(box).filter((side) =>
      (side === "Left" || (side === "Right" && !ellipsis)) && room[side] < 1 && room[side] > -1);
    if (touched.length === 0) continue;
    seen.add(box);
    faults.push(describe(box) + " has no room inside its " +
      touched.map((side) => side.toLowerCase()).join(" and ") + ' side: text "' +
      snippet(node.data) + '" touches it');
  }
  return JSON.stringify(faults);`;

// The controls a person can't reach, as sentences: every enabled button, field, select and
// link (inside the open modal dialog when there is one) is scrolled into view and must then
// be what a click at the middle of its visible part lands on. A floating layer over it (a
// menu, a pop-over, a toast, a panel fixed over a narrow window) is left alone: it is meant
// to cover. Every pane is scrolled back
// afterwards, so the page looks as it did.
const UNREACHABLE = `
  const faults = [];
  const vw = document.documentElement.clientWidth;
  const vh = document.documentElement.clientHeight;
  // A message's pop-over (its emoji picker or its menu) floats over the rows below it too.
  const FLOATING = "[role=dialog], [role=alertdialog], [role=menu], [role=listbox], " +
    "[role=tooltip], [role=status], [role=alert], dialog, [popover], .pm-msg-pop";
  // A layer fixed over the page (a side panel over a narrow window, with its scrim).
  const fixedLayer = (el) => {
    for (let a = el; a && a !== document.body; a = a.parentElement) {
      if (getComputedStyle(a).position === "fixed") return a;
    }
    return null;
  };
  // Inside a closed disclosure, apart from its summary: not on screen until it is opened.
  const folded = (el) => {
    const closed = "details:not([open])";
    for (let d = el.closest(closed); d; d = d.parentElement && d.parentElement.closest(closed)) {
      const summary = d.querySelector(":scope > summary");
      if (!summary || !summary.contains(el)) return true;
    }
    return false;
  };
  const name = (el) => {
    const text = (el.getAttribute("aria-label") || el.getAttribute("title") ||
      el.textContent || el.getAttribute("placeholder") || el.getAttribute("name") || "")
      .replace(/\\s+/g, " ").trim();
    return text.length > 40 ? text.slice(0, 39) + "…" : text;
  };
  const modals = [...document.querySelectorAll('[aria-modal="true"], dialog')].filter((d) =>
    !hidden(d) && (d.getAttribute("aria-modal") === "true" || d.matches(":modal")));
  const scope = modals.at(-1) || document.body;

  const panes = [document.scrollingElement || document.documentElement,
    ...document.body.querySelectorAll("*")].filter((el) =>
      el.scrollHeight > el.clientHeight || el.scrollWidth > el.clientWidth);
  const kept = panes.map((el) => [el, el.scrollTop, el.scrollLeft]);

  const controls = [...scope.querySelectorAll(
    "button, input:not([type=hidden]), select, textarea, a[href]")].filter((el) =>
      !el.matches(":disabled") && el.getAttribute("aria-disabled") !== "true" &&
      !el.closest("[inert], [aria-hidden=true]") && !folded(el) && !hidden(el));
  try {
    for (const el of controls) {
      // At the nearest edge first; a sticky line or a floating button may lie there, so then
      // in the middle of its pane, as a person would scroll a little further.
      let fault = reach(el, "nearest");
      if (fault) fault = reach(el, "center");
      if (fault) faults.push(fault);
    }
  } finally {
    for (const [el, top, left] of kept) {
      el.scrollTop = top;
      el.scrollLeft = left;
    }
  }
  return JSON.stringify(faults);

  function reach(el, where) {
    try {
      el.scrollIntoView({ block: where, inline: where, behavior: "instant" });
    } catch {
      el.scrollIntoView({ block: where, inline: where });
    }
    // The part of it in sight: inside the window and every box that clips it.
    const r = el.getBoundingClientRect();
    let box = { left: Math.max(r.left, 0), top: Math.max(r.top, 0),
      right: Math.min(r.right, vw), bottom: Math.min(r.bottom, vh) };
    for (const [a] of clippers(el)) {
      if (a === el) continue;
      const c = a.getBoundingClientRect();
      const left = c.left + a.clientLeft;
      const top = c.top + a.clientTop;
      box = { left: Math.max(box.left, left), top: Math.max(box.top, top),
        right: Math.min(box.right, left + a.clientWidth),
        bottom: Math.min(box.bottom, top + a.clientHeight) };
    }
    const what = describe(el) + (name(el) ? ' "' + name(el) + '"' : "");
    if (box.right - box.left < 1 || box.bottom - box.top < 1) {
      return what + " can't be scrolled into view";
    }
    const hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    if (hit && (hit === el || el.contains(hit))) return null;
    if (hit && hit.closest("label") && hit.closest("label").control === el) return null;
    const layer = hit && (hit.closest(FLOATING) || fixedLayer(hit));
    if (layer && !layer.contains(el)) return null;
    // Rows drawn only near the view (content-visibility) are hit as a whole until the next
    // frame draws their insides.
    if (hit && hit.contains(el)) {
      for (let a = el; a && a !== hit.parentElement; a = a.parentElement) {
        if (getComputedStyle(a).contentVisibility === "auto") return null;
      }
    }
    return what + " can't be clicked: " +
      (hit ? describe(hit) + " is over it" : "nothing is there");
  }`;

/**
 * The layout faults of the page as it is now; an empty list when it is sound. Besides the
 * geometry above, no one-line control wraps, no box's text touches its side, and every
 * enabled control must be reachable: scrolled into view, a click at it lands on it.
 */
export async function layoutFaults(app) {
  return [
    ...JSON.parse(await inPage(app, FAULTS)),
    ...JSON.parse(await inPage(app, WRAPPED)),
    ...JSON.parse(await inPage(app, FLUSH)),
    ...(await coveredLayers(app)),
    ...(await unreachableControls(app)),
  ];
}

/** The enabled controls that can't be scrolled into view and clicked, as sentences. */
export async function unreachableControls(app) {
  return JSON.parse(await inPage(app, UNREACHABLE));
}

/**
 * Which pixel columns of `rect` (CSS pixels, in a window picture `png`) hold ink: a pixel
 * that differs clearly from the most common colour there, the background. Answers one
 * boolean per column, from the rect's left edge.
 */
export function inkColumns(png, rect) {
  const page = PNG.sync.read(png);
  const x0 = Math.max(0, Math.floor(rect.x));
  const x1 = Math.min(page.width, Math.ceil(rect.x + rect.width));
  const y0 = Math.max(0, Math.floor(rect.y));
  const y1 = Math.min(page.height, Math.ceil(rect.y + rect.height));
  const pixel = (x, y) =>
    page.data.subarray((y * page.width + x) * 4, (y * page.width + x) * 4 + 3);
  const counts = new Map();
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const key = pixel(x, y).join(",");
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  }
  const background = [...counts]
    .sort((a, b) => b[1] - a[1])[0][0]
    .split(",")
    .map(Number);
  const columns = [];
  for (let x = x0; x < x1; x++) {
    let ink = false;
    for (let y = y0; y < y1 && !ink; y++) {
      const p = pixel(x, y);
      ink = p.reduce((sum, v, i) => sum + Math.abs(v - background[i]), 0) > 60;
    }
    columns.push(ink);
  }
  return columns;
}

/** The window's picture as PNG bytes. */
export async function windowPicture(app) {
  return Buffer.from(
    await withTimeout(app.driver.takeScreenshot(), 20000, "Taking a screenshot"),
    "base64",
  );
}

/**
 * Saves a picture as screens/<name>.png: the window's, or the part of it in `crop`
 * ({x, y, width, height} in CSS pixels; element screenshots come back blank on this WebKit).
 */
export async function saveScreen(app, name, crop = null) {
  let png = await windowPicture(app);
  if (crop) {
    const ratio = await app.driver.executeScript("return window.devicePixelRatio || 1;");
    const page = PNG.sync.read(png);
    const x = Math.max(0, Math.round(crop.x * ratio));
    const y = Math.max(0, Math.round(crop.y * ratio));
    const width = Math.min(page.width - x, Math.round(crop.width * ratio));
    const height = Math.min(page.height - y, Math.round(crop.height * ratio));
    const out = new PNG({ width, height });
    PNG.bitblt(page, out, x, y, width, height, 0, 0);
    png = PNG.sync.write(out);
  }
  mkdirSync(SCREENS_DIR, { recursive: true });
  const file = join(SCREENS_DIR, `${name}.png`);
  // Whole or not at all: shards running side by side may write the same picture.
  const part = `${file}.${process.pid}.part`;
  writeFileSync(part, png);
  renameSync(part, file);
  return file;
}
