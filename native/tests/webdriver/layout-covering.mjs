// A layer hosted over the page (a side panel and its scrim, a dialog, a menu, a pop-over) must
// be drawn over everything in the view beneath it. The check: every line of text and every
// control in such a layer, where it is in sight, is what the page hits at its middle; a hit on
// something of the view beneath (a row's hover bar that climbed above the panel) is a fault.
// Another floating layer over it (a toast, a menu opened from the panel) is meant to cover.
//
//   assert.deepEqual(await coveredLayers(app), []);

import { inPage } from "./layout.mjs";

const COVERED = `
  const faults = [];
  const vw = document.documentElement.clientWidth;
  const vh = document.documentElement.clientHeight;
  const FLOATING = "[role=dialog], [role=alertdialog], [role=menu], [role=listbox], " +
    "[role=tooltip], [role=status], [role=alert], dialog, [popover], .pm-msg-pop";
  const fixedAncestor = (el) => {
    for (let a = el; a && a !== document.body; a = a.parentElement) {
      if (getComputedStyle(a).position === "fixed") return a;
    }
    return null;
  };
  // The layers: the outermost fixed boxes, and floating elements outside them.
  const layers = [...document.body.querySelectorAll("*")].filter((el) => {
    if (hidden(el)) return false;
    const s = getComputedStyle(el);
    const outer = (a) => !a.parentElement || a.parentElement === document.body ||
      !fixedAncestor(a.parentElement);
    if (s.position === "fixed") return outer(el);
    return el.matches(FLOATING) && !fixedAncestor(el) && !el.parentElement.closest(FLOATING);
  });
  const floatingAt = (hit) => hit.closest(FLOATING) || fixedAncestor(hit);
  const snippet = (text) => {
    const t = text.replace(/\\s+/g, " ").trim();
    return t.length > 40 ? t.slice(0, 39) + "…" : t;
  };
  // The part of a box that is in sight: inside the window and every box that clips it.
  const inSight = (el, r) => {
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
    return box.right - box.left >= 1 && box.bottom - box.top >= 1 ? box : null;
  };
  const seen = new Set();
  const check = (layer, el, r, what) => {
    // The pointer passes through such a part; a hit there says nothing about what is drawn.
    if (getComputedStyle(el).pointerEvents === "none") return;
    const box = inSight(el, r);
    if (!box) return;
    const hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    if (!hit || layer.contains(hit)) return;
    const other = floatingAt(hit);
    if (other && !other.contains(layer)) return;
    // The app's own element around the hit (an icon's drawing says little).
    const culprit = hit.closest('[class*="pm-"]') || hit;
    const line = describe(culprit) + " is drawn over " + what + " in " + describe(layer);
    if (!seen.has(line)) faults.push(line);
    seen.add(line);
  };
  for (const layer of layers) {
    const walker = document.createTreeWalker(layer, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.data.trim() || !node.parentElement || hidden(node.parentElement)) continue;
      for (const r of textRects(node)) {
        check(layer, node.parentElement, r, 'the text "' + snippet(node.data) + '"');
      }
    }
    for (const el of layer.querySelectorAll("button, input:not([type=hidden]), select, textarea, a[href]")) {
      if (hidden(el)) continue;
      const name = el.getAttribute("aria-label") || el.textContent || "";
      check(layer, el, el.getBoundingClientRect(), describe(el) + ' "' + snippet(name) + '"');
    }
  }
  return JSON.stringify(faults);`;

/**
 * What is drawn over the layers hosted over the page, as sentences ("div.pm-msg-actions is drawn
 * over the text "Repository" in div.pm-sidepanel-layer"); an empty list when every layer is on
 * top of the view beneath it.
 */
export async function coveredLayers(app) {
  return JSON.parse(await inPage(app, COVERED));
}
