import { mendFocusWhileSheetsLoad } from "./sheetFocus";

const realFocus = HTMLElement.prototype.focus;

const failed = new WeakSet<HTMLLinkElement>();

// WebKitGTK's fault, played in jsdom: while a sheet is pending, focus() blurs what had the
// focus and gives it to no one.
function webkitFocus(this: HTMLElement, options?: FocusOptions) {
  const pending = [...document.querySelectorAll<HTMLLinkElement>('link[rel="stylesheet"]')].some(
    (link) => !link.sheet && !failed.has(link),
  );
  if (!pending) return realFocus.call(this, options);
  (document.activeElement as HTMLElement | null)?.blur();
}

function addSheet(): HTMLLinkElement {
  const link = Object.assign(document.createElement("link"), { rel: "stylesheet" });
  document.head.append(link);
  return link;
}

function loadSheet(link: HTMLLinkElement) {
  Object.defineProperty(link, "sheet", { value: {}, configurable: true });
  link.dispatchEvent(new Event("load"));
}

function addButton(name: string): HTMLButtonElement {
  const button = document.createElement("button");
  button.textContent = name;
  document.body.append(button);
  return button;
}

let unmend: () => void;

beforeEach(() => {
  HTMLElement.prototype.focus = webkitFocus;
  unmend = mendFocusWhileSheetsLoad();
});

afterEach(() => {
  unmend();
  HTMLElement.prototype.focus = realFocus;
  document.head.replaceChildren();
  document.body.replaceChildren();
});

describe("mendFocusWhileSheetsLoad", () => {
  it("gives the focus to the element asked for once every pending sheet is in", () => {
    const field = addButton("field");
    field.focus();
    const [first, second] = [addSheet(), addSheet()];
    const card = addButton("card");
    card.focus({ preventScroll: true });
    expect(document.activeElement).toBe(document.body);
    loadSheet(first);
    expect(document.activeElement).toBe(document.body);
    loadSheet(second);
    expect(document.activeElement).toBe(card);
  });

  it("counts a sheet that failed to load as in", () => {
    const link = addSheet();
    const card = addButton("card");
    card.focus();
    failed.add(link);
    link.dispatchEvent(new Event("error"));
    expect(document.activeElement).toBe(card);
  });

  it("gives the focus to the last element asked for", () => {
    const link = addSheet();
    const [menu, item] = [addButton("menu"), addButton("item")];
    menu.focus();
    item.focus();
    loadSheet(link);
    expect(document.activeElement).toBe(item);
  });

  it.each([
    [
      "the focus went elsewhere meanwhile",
      (_card: HTMLElement, other: HTMLElement, link: HTMLLinkElement) => {
        // A click, say, once this sheet is in but before the last one is.
        loadSheet(link);
        other.focus();
      },
      "other",
    ],
    ["the element left the page", (card: HTMLElement) => card.remove(), "body"],
  ])("keeps the focus where it is when %s", (_, meanwhile, expected) => {
    const link = addSheet();
    const last = addSheet();
    const [card, other] = [addButton("card"), addButton("other")];
    card.focus();
    meanwhile(card, other, link);
    loadSheet(last);
    expect(document.activeElement).toBe(expected === "other" ? other : document.body);
  });

  it("leaves a focus that worked alone, and its removal puts focus() back", () => {
    const card = addButton("card");
    card.focus();
    expect(document.activeElement).toBe(card);
    unmend();
    expect(HTMLElement.prototype.focus).toBe(webkitFocus);
  });
});
