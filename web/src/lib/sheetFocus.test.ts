import { focusWithCurrentStyle } from "./sheetFocus";

const realFocus = HTMLElement.prototype.focus;
const realStyle = window.getComputedStyle;

// WebKitGTK, played in jsdom: focus() goes by the style an element had at the last style
// update, and skips the update while a sheet loads; reading the computed style updates it.
const rendered = new WeakMap<Element, string>();
const updateStyle = (el: HTMLElement) => rendered.set(el, el.style.visibility || "visible");
const sheetLoading = () => !!document.querySelector('link[rel="stylesheet"][data-loading]');

function engineFocus(this: HTMLElement, options?: FocusOptions) {
  if (!sheetLoading()) updateStyle(this);
  if (rendered.get(this) === "hidden") return (document.activeElement as HTMLElement).blur();
  realFocus.call(this, options);
}

function engineStyle(el: Element, pseudo?: string | null) {
  if (el instanceof HTMLElement) updateStyle(el);
  return realStyle.call(window, el, pseudo);
}

/** A field with the focus, and a card drawn hidden (as a popup is before it is placed). */
function drawn() {
  const field = document.createElement("input");
  const card = Object.assign(document.createElement("div"), { tabIndex: -1 });
  card.style.visibility = "hidden";
  document.body.append(field, card);
  field.focus();
  updateStyle(card);
  return { field, card };
}

function addLoadingSheet() {
  const link = Object.assign(document.createElement("link"), { rel: "stylesheet" });
  link.dataset.loading = "";
  document.head.append(link);
}

beforeEach(() => {
  HTMLElement.prototype.focus = engineFocus;
  window.getComputedStyle = engineStyle;
});

afterEach(() => {
  HTMLElement.prototype.focus = realFocus;
  window.getComputedStyle = realStyle;
  document.head.replaceChildren();
  document.body.replaceChildren();
});

describe("focusWithCurrentStyle", () => {
  it("without it, a card shown while a sheet loads loses the focus to the body", () => {
    const { card } = drawn();
    addLoadingSheet();
    card.style.visibility = "";
    card.focus();
    expect(document.activeElement).toBe(document.body);
  });

  it.each([
    ["while a sheet loads", true],
    ["with every sheet in", false],
  ])("gives the focus to a card shown %s", (_, loading) => {
    const remove = focusWithCurrentStyle();
    const { card } = drawn();
    if (loading) addLoadingSheet();
    card.style.visibility = "";
    card.focus();
    expect(document.activeElement).toBe(card);
    remove();
  });
});
