import { listKeyAction, moveSelection } from "./keys";

function keyOn(key: string, target: Element = document.body, mods: Partial<KeyboardEvent> = {}) {
  return { key, ctrlKey: false, metaKey: false, altKey: false, target, ...mods };
}

afterEach(() => {
  document.body.innerHTML = "";
});

it.each([
  ["j", "next"],
  ["ArrowDown", "next"],
  ["k", "prev"],
  ["ArrowUp", "prev"],
  ["Enter", "open"],
  ["o", "open"],
  ["e", "toggle"],
  ["s", "save"],
  ["x", null],
])("%s → %s", (key, action) => {
  expect(listKeyAction(keyOn(key), document)).toBe(action);
});

it.each([
  ["Ctrl", { ctrlKey: true }],
  ["Cmd", { metaKey: true }],
  ["Alt", { altKey: true }],
])("ignores keys with %s", (_name, mods) => {
  expect(listKeyAction(keyOn("j", document.body, mods), document)).toBeNull();
});

it.each([
  ["an input", "<input />", "input"],
  ["a text area", "<textarea></textarea>", "textarea"],
  ["editable text", '<div contenteditable="true"><p>hi</p></div>', "p"],
  ["a dialog", '<div role="dialog"><button>OK</button></div>', "button"],
  ["a menu", '<div role="menu"><button role="menuitem">A</button></div>', "button"],
])("ignores keys typed in %s", (_name, html, selector) => {
  document.body.innerHTML = html;
  expect(listKeyAction(keyOn("e", document.querySelector(selector)!), document)).toBeNull();
});

it("ignores keys while a modal or the search is open elsewhere on the page", () => {
  document.body.innerHTML =
    '<main><li id="row"></li></main><div role="dialog" aria-label="Search"></div>';
  expect(listKeyAction(keyOn("j", document.getElementById("row")!), document)).toBeNull();
});

it.each([
  [-1, "next", 5, 0],
  [-1, "prev", 5, 0],
  [0, "next", 5, 1],
  [4, "next", 5, 4],
  [0, "prev", 5, 0],
  [3, "prev", 5, 2],
  [7, "prev", 5, 0],
  [-1, "next", 0, -1],
] as const)("from %i, %s in %i rows selects %i", (at, action, length, to) => {
  expect(moveSelection(at, action, length)).toBe(to);
});
