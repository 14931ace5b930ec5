import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { BUILTINS } from "../commands/builtin";
import type { SlashSetup } from "../commands/types";
import { ApiError } from "../lib/api/errors";
import { mountInWorkspace, restoreFetch } from "../messages/actions/testWorkspace";
import { FilePickerContext, type FilePicker } from "./attachments";
import { Composer } from "./Composer";
import { ComposerEditorSlot } from "./EditComposer";
import { readDraft, writeDraft } from "./editor";
import { resetDraftsForTests } from "./editor/drafts";
import { typeText } from "./editor/testing";

afterEach(() => {
  restoreFetch();
  resetDraftsForTests();
  localStorage.clear();
});

const editorBox = () => screen.getByRole("textbox");
// Tiptap hangs the editor on its element.
const liveEditor = () => (editorBox() as HTMLElement & { editor: Editor }).editor;

function press(key: string, init: KeyboardEventInit = {}) {
  fireEvent.keyDown(editorBox(), { key, ...init });
}

describe("edit mode", () => {
  function mountEdit(initial = "fixed the typo") {
    const onSubmit = vi.fn();
    const onCancel = vi.fn();
    const outside = vi.fn();
    window.addEventListener("keydown", outside);
    const mounted = mountInWorkspace(
      <ComposerEditorSlot
        initial={initial}
        placeholder="Edit message"
        onSubmit={onSubmit}
        onCancel={onCancel}
        busy={false}
      />,
    );
    return { onSubmit, onCancel, outside, mounted };
  }

  it("saves with Enter, keeps Escape to itself, and offers none of the sending tools", async () => {
    const { onSubmit, onCancel, outside, mounted } = mountEdit();
    await mounted;
    await act(async () => press("Enter"));
    expect(onSubmit).toHaveBeenCalledWith("fixed the typo");
    press("Escape");
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(outside.mock.calls.some(([e]) => (e as KeyboardEvent).key === "Escape")).toBe(false);
    window.removeEventListener("keydown", outside);

    expect(screen.getByRole("button", { name: "Save" })).toBeEnabled();
    for (const name of [/Add a file/, /Record a/, /Schedule for later/]) {
      expect(screen.queryByRole("button", { name })).toBeNull();
    }
    expect(screen.getByText("save")).toBeInTheDocument();
  });

  it("needs text to save and never touches the conversation's draft", async () => {
    writeDraft("room:r-1:main", "half a thought");
    const { onSubmit, mounted } = mountEdit("");
    await mounted;
    expect(screen.getByRole("button", { name: "Save" })).toBeDisabled();
    press("Enter");
    expect(onSubmit).not.toHaveBeenCalled();
    expect(readDraft("room:r-1:main")).toBe("half a thought");
  });
});

describe("sending", () => {
  it("asks before notifying a big room and sends once on Send", async () => {
    const onSend = vi.fn(async () => true);
    await mountInWorkspace(
      <Composer
        defaultText="@here lunch is in"
        onSend={onSend}
        roomMention={{ people: 25, aliases: true }}
      />,
    );
    press("Enter");
    const ask = await screen.findByRole("alert");
    expect(ask).toHaveTextContent("This notifies 25 people. Send?");
    expect(onSend).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(within(ask).getByRole("button", { name: "Send" })));
    expect(onSend).toHaveBeenCalledTimes(1);
    expect(onSend).toHaveBeenCalledWith("@here lunch is in");
    await waitFor(() => expect(editorBox()).toHaveTextContent(""));
  });

  it("keeps what was typed while the send was on its way", async () => {
    let answer: (ok: boolean) => void = () => {};
    const onSend = vi.fn(() => new Promise<boolean>((done) => (answer = done)));
    await mountInWorkspace(<Composer defaultText="first message" onSend={onSend} />);
    const editor = liveEditor();
    act(() => editor.commands.focus("end"));
    await act(async () => press("Enter"));
    expect(onSend).toHaveBeenCalledWith("first message");
    act(() => typeText(editor, " and more"));
    await act(async () => answer(true));
    expect(editorBox()).toHaveTextContent(/^and more$/);
  });

  it("keeps the text and shows the server's message when a send fails", async () => {
    const onSend = vi.fn().mockRejectedValue(new ApiError("This room is archived.", 403));
    await mountInWorkspace(<Composer defaultText="still here" onSend={onSend} />);
    await act(async () => press("Enter"));
    expect(await screen.findByRole("alert")).toHaveTextContent("This room is archived.");
    expect(editorBox()).toHaveTextContent("still here");
  });

  it("asks to share existing files wider on a 409 and resends with confirmWider", async () => {
    const picker: FilePicker = {
      pick: async () => ({ uploads: [], files: [{ id: "f-1", name: "plan.pdf", size: 10 }] }),
    };
    const onSendFiles = vi
      .fn()
      .mockRejectedValueOnce(new ApiError("Two people in #design can't see plan.pdf.", 409))
      .mockResolvedValueOnce(true);
    await mountInWorkspace(
      <FilePickerContext.Provider value={picker}>
        <Composer defaultText="the plan" allowAttach onSend={vi.fn()} onSendFiles={onSendFiles} />
      </FilePickerContext.Provider>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Add a file" }));
    await act(async () =>
      fireEvent.click(screen.getByRole("menuitem", { name: "Attach a file…" })),
    );
    await screen.findByRole("button", { name: "Remove plan.pdf" });

    await act(async () => press("Enter"));
    const ask = await screen.findByRole("alert");
    expect(ask).toHaveTextContent("Share with more people?");
    expect(ask).toHaveTextContent("Two people in #design can't see plan.pdf.");
    expect(onSendFiles.mock.calls[0]![3]).toEqual({ fileIds: ["f-1"], confirmWider: false });

    await act(async () => fireEvent.click(within(ask).getByRole("button", { name: "Send" })));
    expect(onSendFiles).toHaveBeenCalledTimes(2);
    expect(onSendFiles.mock.calls[1]![1]).toBe("the plan");
    expect(onSendFiles.mock.calls[1]![3]).toEqual({ fileIds: ["f-1"], confirmWider: true });
    await waitFor(() =>
      expect(screen.queryByRole("button", { name: "Remove plan.pdf" })).toBeNull(),
    );
  });
});

describe("scheduling", () => {
  it("schedules the text, clears the box and points to the scheduled list", async () => {
    const onSchedule = vi.fn(async () => true);
    const opened = vi.fn();
    window.addEventListener("pellmora:open-scheduled", opened);
    await mountInWorkspace(
      <Composer defaultText="standup notes" onSend={vi.fn()} onSchedule={onSchedule} />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Schedule for later" }));
    const pop = await screen.findByRole("dialog", { name: "Schedule message" });
    await act(async () => fireEvent.click(within(pop).getByText("In 30 minutes")));
    expect(onSchedule).toHaveBeenCalledWith("standup notes", expect.any(Date));
    expect(await screen.findByRole("status")).toHaveTextContent(
      /Scheduled for today at|Scheduled for tomorrow at/,
    );
    fireEvent.click(screen.getByRole("button", { name: "See scheduled messages" }));
    expect(opened).toHaveBeenCalled();
    window.removeEventListener("pellmora:open-scheduled", opened);
  });

  it("can't schedule without text", async () => {
    await mountInWorkspace(<Composer onSend={vi.fn()} onSchedule={vi.fn()} />);
    const chevron = screen.getByRole("button", { name: "Schedule for later" });
    expect(chevron).toBeDisabled();
    expect(chevron).toHaveAttribute("title", "Write something to schedule.");
  });
});

describe("slash commands in the box", () => {
  // Nothing here runs a command: the box decides before the runner is asked.
  const setup = {
    commands: [],
    context: {},
    environment: () => ({}),
    deps: {},
  } as unknown as SlashSetup;

  it("sends an escaped slash as a message without its first slash", async () => {
    const onSend = vi.fn(async () => true);
    await mountInWorkspace(<Composer defaultText="//shrug" onSend={onSend} slash={setup} />);
    await act(async () => press("Enter"));
    expect(onSend).toHaveBeenCalledWith("/shrug");
  });

  it("refuses a command with files attached and keeps both", async () => {
    const picker: FilePicker = {
      pick: async () => ({ uploads: [], files: [{ id: "f-1", name: "plan.pdf", size: 10 }] }),
    };
    const onSend = vi.fn();
    const onSendFiles = vi.fn();
    await mountInWorkspace(
      <FilePickerContext.Provider value={picker}>
        <Composer
          defaultText="/todo review this"
          allowAttach
          slash={setup}
          onSend={onSend}
          onSendFiles={onSendFiles}
        />
      </FilePickerContext.Provider>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Add a file" }));
    await act(async () =>
      fireEvent.click(screen.getByRole("menuitem", { name: "Attach a file…" })),
    );
    await screen.findByRole("button", { name: "Remove plan.pdf" });
    await act(async () => press("Enter"));
    expect(screen.getByRole("alert")).toHaveTextContent(
      "A command doesn't take files. Send the files on their own.",
    );
    expect(onSend).not.toHaveBeenCalled();
    expect(onSendFiles).not.toHaveBeenCalled();
    expect(editorBox()).toHaveTextContent("/todo review this");
  });
});

describe("picking from the slash menu", () => {
  const setup: SlashSetup = {
    commands: BUILTINS,
    context: {
      place: "room",
      inThread: false,
      roomId: "r-1",
      threadRootId: null,
      decisions: [],
      running: [],
      canAttach: true,
      chatAgentName: null,
      chatRuntime: null,
      managesChatAgent: false,
    },
    environment: () => {
      throw new Error("picking a command must not run it");
    },
    deps: {} as SlashSetup["deps"],
  };

  it.each([
    ["Tab", () => press("Tab")],
    ["Enter on a partial name", () => press("Enter")],
    [
      "a click on the entry",
      () => fireEvent.click(screen.getByRole("option", { name: /^\/topic\b/ })),
    ],
  ])("%s leaves the name and one space, the caret after it", async (_, pick) => {
    await mountInWorkspace(<Composer onSend={vi.fn()} slash={setup} />);
    act(() => typeText(liveEditor(), "/top"));
    expect(screen.getByRole("listbox", { name: "Commands" })).toBeInTheDocument();

    await act(async () => pick());
    const editor = liveEditor();
    expect(editor.getText()).toBe("/topic ");
    expect(editor.state.selection.empty).toBe(true);
    expect(editor.state.selection.from).toBe(editor.state.doc.content.size - 1);
    expect(screen.queryByRole("listbox", { name: "Commands" })).toBeNull();

    act(() => typeText(editor, "Launch planning"));
    expect(editor.getText()).toBe("/topic Launch planning");
    expect(screen.getByText("/topic <text>")).toBeInTheDocument();
  });
});

describe("tools", () => {
  it("shows the format toolbar when asked and remembers it", async () => {
    await mountInWorkspace(<Composer onSend={vi.fn()} />);
    expect(screen.queryByRole("toolbar", { name: "Formatting" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Show formatting" }));
    const bar = screen.getByRole("toolbar", { name: "Formatting" });
    expect(within(bar).getByRole("button", { name: "Bold (Ctrl+B)" })).toHaveAttribute(
      "title",
      "Bold  Ctrl+B",
    );
    expect(localStorage.getItem("pellmora.composer.toolbar.v1")).toBe("on");
  });

  it("presses the formats in force and takes Link away inside code", async () => {
    localStorage.setItem("pellmora.composer.toolbar.v1", "on");
    await mountInWorkspace(<Composer defaultText="plain words" onSend={vi.fn()} />);
    const bar = screen.getByRole("toolbar", { name: "Formatting" });
    const bold = within(bar).getByRole("button", { name: "Bold (Ctrl+B)" });
    expect(bold).toHaveAttribute("aria-pressed", "false");
    await act(async () => fireEvent.click(bold));
    expect(bold).toHaveAttribute("aria-pressed", "true");

    const link = within(bar).getByRole("button", { name: "Link (Ctrl+K)" });
    expect(link).toBeEnabled();
    await act(async () =>
      fireEvent.click(within(bar).getByRole("button", { name: "Code block (Ctrl+Alt+Shift+C)" })),
    );
    expect(link).toBeDisabled();
  });

  it("names the send button after the agent that will start", async () => {
    await mountInWorkspace(
      <Composer
        defaultText="can you look at this"
        onSend={vi.fn()}
        answeringAgent={{ name: "Scout", handle: "scout" }}
      />,
    );
    expect(screen.getByRole("button", { name: "Send and start the agent" })).toBeEnabled();
    expect(screen.getByText("@scout answers here")).toBeInTheDocument();
  });

  it("reports typing while focused with text, and stops on blur or an empty box", async () => {
    const onTyping = vi.fn();
    await mountInWorkspace(
      <Composer onSend={vi.fn()} onTyping={onTyping} draftKey="room:r-1:main" />,
    );
    const editor = liveEditor();
    act(() => {
      fireEvent.focus(editorBox());
      typeText(editor, "hi");
    });
    expect(onTyping.mock.calls).toEqual([[true], [true]]);
    expect(readDraft("room:r-1:main")).toBe("hi");
    act(() => {
      editor.commands.clearContent(true);
    });
    expect(onTyping).toHaveBeenLastCalledWith(false);
    expect(readDraft("room:r-1:main")).toBe("");
    act(() => {
      typeText(editor, "x");
      fireEvent.blur(editorBox());
    });
    expect(onTyping).toHaveBeenLastCalledWith(false);
  });

  it.each([
    ["a space after a word", "Thanks, ", "Thanks, again"],
    ["a mention and its space", "@tomas ", "@tomas again"],
    ["spaces after a second line", "one\n\ntwo  ", "one\n\ntwo  again"],
  ])("opens a draft ending with %s as it was left", async (_, draft, typed) => {
    writeDraft("room:r-1:main", draft);
    await mountInWorkspace(<Composer onSend={vi.fn()} draftKey="room:r-1:main" />);
    const editor = liveEditor();
    act(() => {
      editor.commands.focus("end");
      typeText(editor, "again");
    });
    expect(readDraft("room:r-1:main")).toBe(typed);
  });

  it("leaves an Escape it doesn't use to the page (the thread panel closes on it)", async () => {
    const seen: KeyboardEvent[] = [];
    const listen = (e: KeyboardEvent) => seen.push(e);
    window.addEventListener("keydown", listen);
    await mountInWorkspace(<Composer defaultText="done" onSend={vi.fn()} />);
    // With the key code browsers give it, which the editor would otherwise take.
    press("Escape", { keyCode: 27 });
    window.removeEventListener("keydown", listen);
    expect(seen.map((e) => [e.key, e.defaultPrevented])).toEqual([["Escape", false]]);
  });

  it("stops the typing report when it goes away", async () => {
    const onTyping = vi.fn();
    function Host() {
      const [shown, setShown] = useState(true);
      return (
        <>
          <button onClick={() => setShown(false)}>Leave</button>
          {shown && <Composer onSend={vi.fn()} onTyping={onTyping} />}
        </>
      );
    }
    await mountInWorkspace(<Host />);
    fireEvent.click(screen.getByRole("button", { name: "Leave" }));
    expect(onTyping).toHaveBeenLastCalledWith(false);
  });
});
