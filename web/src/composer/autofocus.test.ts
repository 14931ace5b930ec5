import { afterEach, describe, expect, it } from "vitest";
import { mayAutofocus } from "./autofocus";

afterEach(() => {
  document.body.innerHTML = "";
});

function setup(html: string, focus?: string) {
  document.body.innerHTML = `<div class="pm-composer" id="mine"><div contenteditable="true" id="editor"></div></div>${html}`;
  if (focus) (document.querySelector(focus) as HTMLElement).focus();
  return document.getElementById("mine")!;
}

const base = { visible: true, editable: true, touchOnly: false };

describe("autofocus rule", () => {
  it.each([
    ["nothing focused", "", undefined, true],
    ["focus in this composer", "", "#editor", true],
    [
      "focus in another composer",
      `<div class="pm-composer"><textarea id="t"></textarea></div>`,
      "#t",
      true,
    ],
    ["focus on a button", `<button id="b">x</button>`, "#b", true],
    ["focus on a checkbox", `<input type="checkbox" id="c">`, "#c", true],
    ["focus in a text field", `<input id="i">`, "#i", false],
    ["focus in a search field", `<input type="search" id="i">`, "#i", false],
    ["focus in a select", `<select id="s"><option>a</option></select>`, "#s", false],
    ["focus in a text area", `<textarea id="t"></textarea>`, "#t", false],
    [
      "focus in an editable element",
      `<div contenteditable="true" id="e" tabindex="0"></div>`,
      "#e",
      false,
    ],
    ["a modal open", `<div class="pm-modal-scrim"></div>`, undefined, false],
    ["search open", `<div class="pm-search-scrim"></div>`, undefined, false],
    ["a pop-over open", `<div class="pm-popover"></div>`, undefined, false],
    [
      "a profile card open",
      `<div class="pm-profile-card pm-profile-card--pop" role="dialog" tabindex="-1"></div>`,
      undefined,
      false,
    ],
    ["a dialog open", `<div aria-modal="true"></div>`, undefined, false],
    ["a viewer open", `<div class="pm-viewer"></div>`, undefined, false],
  ])("%s", (_, html, focus, expected) => {
    const root = setup(html, focus);
    expect(mayAutofocus({ doc: document, root, ...base })).toBe(expected);
  });

  it.each([
    ["hidden", { visible: false }],
    ["not editable", { editable: false }],
    ["a touch-only device", { touchOnly: true }],
  ])("never when %s", (_, change) => {
    const root = setup("");
    expect(mayAutofocus({ doc: document, root, ...base, ...change })).toBe(false);
  });
});
