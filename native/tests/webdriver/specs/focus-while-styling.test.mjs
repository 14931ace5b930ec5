// While a style sheet loads, WebKitGTK's focus() goes by stale style: an element whose style
// changed meanwhile (a card drawn hidden, placed, then shown) gets no focus, and what had it is
// blurred. A chunk's sheet is a <link> in the head, so a dialog, menu or field that takes the
// focus while any chunk arrives meets this; the page brings the style up to date first.

import assert from "node:assert/strict";
import { test } from "node:test";

import { settle } from "../layout.mjs";
import { startProgram, withTimeout } from "../session.mjs";

// A field has the focus; a card is drawn hidden; a sheet is added (it loads in a later task, so
// it is still loading here), the card is shown and focused. Reports where the focus is then,
// and a frame after the sheet is in.
const PROBE = `
  const done = arguments[arguments.length - 1];
  const where = () => {
    const el = document.activeElement;
    return !el || el === document.body ? "body" : el.id || el.tagName;
  };
  const field = Object.assign(document.createElement("input"), { id: "probe-field" });
  document.body.append(field);
  field.focus();
  const card = Object.assign(document.createElement("div"), { id: "probe-card", tabIndex: -1 });
  card.textContent = "Card";
  card.style.visibility = "hidden";
  document.body.append(card);
  document.body.offsetHeight;
  const link = Object.assign(document.createElement("link"), {
    rel: "stylesheet",
    href: document.querySelector('link[rel="stylesheet"]').href + "?again",
  });
  document.head.append(link);
  card.style.visibility = "";
  card.focus();
  const report = { pending: !link.sheet, during: where() };
  const loaded = (event) =>
    requestAnimationFrame(() => done(JSON.stringify({ ...report, sheet: event.type, after: where() })));
  link.addEventListener("load", loaded);
  link.addEventListener("error", loaded);`;

test("an element shown and focused while a sheet loads takes the focus", async (t) => {
  const app = await startProgram();
  t.after(() => app.kill());
  await app.waitForPage();
  // The sign-in page focuses its own field as it settles; the probe starts after that.
  await settle(app);
  const seen = JSON.parse(
    await withTimeout(app.driver.executeAsyncScript(PROBE), 10000, "The probe"),
  );
  assert.equal(seen.pending, true, "the sheet was loading when the card was focused");
  assert.equal(seen.during, "probe-card", "the card has the focus at once");
  assert.equal(seen.sheet, "load");
  assert.equal(seen.after, "probe-card", "and keeps it once the sheet is in");
  assert.equal(await app.stop(), 0);
});
