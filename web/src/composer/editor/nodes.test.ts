import { insertMention, insertRoomRef } from "./nodes";
import { toMarkdown } from "./serialize";
import { makeEditor, typeText } from "./testing";

describe("mention and room reference nodes", () => {
  it.each([
    [
      '<span class="pm-mention" data-handle="nelka">@Nelka Orr</span>',
      { handle: "nelka", kind: "human", label: "Nelka Orr" },
    ],
    [
      '<span class="pm-mention pm-mention--agent" data-handle="Scout">@scout</span>',
      { handle: "scout", kind: "agent", label: null },
    ],
    [
      '<span class="pm-mention pm-mention--room" data-handle="here">@here</span>',
      { handle: "here", kind: "room", label: null },
    ],
    [
      '<span class="pm-mention">@from-text</span>',
      { handle: "from-text", kind: "human", label: null },
    ],
  ])("parses %s", (html, attrs) => {
    const editor = makeEditor(`<p>${html}</p>`);
    expect(editor.state.doc.firstChild!.firstChild!.attrs).toEqual(attrs);
    editor.destroy();
  });

  it.each([
    '<span class="pm-mention" data-handle="-bad">@-bad</span>',
    '<span class="pm-mention" data-handle="a2345678901234567890123456789012x">@x</span>',
    '<span class="pm-room-ref">#Not_Valid</span>',
  ])("keeps %s as text when the name isn't valid", (html) => {
    const editor = makeEditor(`<p>${html}</p>`);
    expect(editor.state.doc.firstChild!.firstChild!.isText).toBe(true);
    editor.destroy();
  });

  it("parses room references, public and private", () => {
    const editor = makeEditor(
      '<p><span class="pm-room-ref" data-room-id="r1"><span class="pm-room-ref__hash">#</span>Random</span> ' +
        '<span class="pm-room-ref pm-room-ref--private" data-room-id="r2">vault</span></p>',
    );
    const p = editor.state.doc.firstChild!;
    expect(p.child(0).attrs).toEqual({ id: "r1", name: "random", private: false });
    expect(p.child(2).attrs).toEqual({ id: "r2", name: "vault", private: true });
    expect(toMarkdown(editor.state.doc)).toBe("#random #vault");
    editor.destroy();
  });

  it("replaces the typed query with the node and a space, shown and written as expected", () => {
    const editor = makeEditor();
    typeText(editor, "hi @nel");
    insertMention(
      editor,
      { from: 4, to: 8 },
      { handle: "Nelka", kind: "human", name: "Nelka Orr" },
    );
    typeText(editor, "see #ran");
    const end = editor.state.selection.from;
    insertRoomRef(editor, { from: end - 4, to: end }, { id: "r1", name: "random" });
    expect(toMarkdown(editor.state.doc)).toBe("hi @nelka see #random");
    expect(editor.getText()).toBe("hi @nelka see #random ");
    const mention = editor.view.dom.querySelector(".pm-mention")!;
    expect(mention.textContent).toBe("@Nelka Orr");
    expect(mention.getAttribute("contenteditable")).toBe("false");
    expect(editor.view.dom.querySelector(".pm-room-ref")!.textContent).toBe("#random");
    editor.destroy();
  });

  it("titles @room mentions and shows agents by handle", () => {
    const editor = makeEditor();
    insertMention(editor, { from: 1, to: 1 }, { handle: "here", kind: "room" });
    insertMention(
      editor,
      { from: 3, to: 3 },
      { handle: "scout", kind: "agent", name: "Scout Bot" },
    );
    const [room, agent] = editor.view.dom.querySelectorAll(".pm-mention");
    expect(room!.getAttribute("title")).toBe("Notifies everyone in this room");
    expect(room!.className).toBe("pm-mention pm-mention--room");
    expect(agent!.textContent).toBe("@scout");
    editor.destroy();
  });
});
