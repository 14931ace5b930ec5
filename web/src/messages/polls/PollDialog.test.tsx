import { act, fireEvent, screen } from "@testing-library/react";
import { renderInWorkspace, type Mounted } from "../reactions/testing";
import { PollDialog } from "./PollDialog";

let mounted: Mounted | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
});

const NOW = new Date(2026, 2, 2, 14, 23);

async function mount(draft?: { question?: string; options?: string[] }, routes = {}) {
  const onClose = vi.fn();
  mounted = await renderInWorkspace(
    <PollDialog
      roomId="c-general"
      parentId="m-root"
      where="#general"
      draft={draft}
      onClose={onClose}
      now={() => NOW}
    />,
    { routes: { "POST /api/rooms/c-general/polls": { json: { id: "p-1" } }, ...routes } },
  );
  return { onClose, fetch: mounted.fetch };
}

const answers = () =>
  screen
    .getAllByRole("textbox", { name: /^Answer \d+$/ })
    .map((i) => (i as HTMLInputElement).value);
const answer = (n: number) => screen.getByRole("textbox", { name: `Answer ${n}` });
const postButton = () => screen.getByRole("button", { name: "Post poll" });

describe("the answers' keys", () => {
  it("Enter goes to the next empty answer, else adds one after the current", async () => {
    await mount({ question: "Where?", options: ["Lisbon", "Oslo", "", "Riga"] });
    fireEvent.keyDown(answer(1), { key: "Enter" });
    expect(answer(3)).toHaveFocus();
    fireEvent.keyDown(answer(4), { key: "Enter" });
    expect(answers()).toEqual(["Lisbon", "Oslo", "", "Riga", ""]);
    expect(answer(5)).toHaveFocus();
  });

  it("Alt+arrows move the answer and keep it focused", async () => {
    await mount({ question: "Where?", options: ["Lisbon", "Oslo", "Riga"] });
    fireEvent.keyDown(answer(3), { key: "ArrowUp", altKey: true });
    expect(answers()).toEqual(["Lisbon", "Riga", "Oslo"]);
    expect(answer(2)).toHaveValue("Riga");
    expect(answer(2)).toHaveFocus();
    fireEvent.keyDown(answer(2), { key: "ArrowDown", altKey: true });
    expect(answers()).toEqual(["Lisbon", "Oslo", "Riga"]);
    // A plain arrow is just the caret.
    fireEvent.keyDown(answer(1), { key: "ArrowDown" });
    expect(answers()).toEqual(["Lisbon", "Oslo", "Riga"]);
  });

  it("Backspace in an empty answer takes it out while more than two stand", async () => {
    await mount({ question: "Where?", options: ["Lisbon", "", ""] });
    fireEvent.keyDown(answer(3), { key: "Backspace" });
    expect(answers()).toEqual(["Lisbon", ""]);
    expect(answer(2)).toHaveFocus();
    fireEvent.keyDown(answer(2), { key: "Backspace" });
    expect(answers()).toEqual(["Lisbon", ""]);
  });

  it("stops adding at ten and says why", async () => {
    await mount({ options: Array.from({ length: 12 }, (_, i) => `A${i}`) });
    expect(answers()).toHaveLength(10);
    expect(screen.queryByRole("button", { name: "Add an answer" })).toBeNull();
    expect(screen.getByText("Ten answers to start with.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("switch", { name: "Let others add answers" }));
    expect(
      screen.getByText("Ten answers to start with; people can add up to 20."),
    ).toBeInTheDocument();
  });
});

describe("posting", () => {
  it("shows the first failing check and keeps Post poll off until they pass", async () => {
    await mount();
    expect(screen.getByText("Posts in #general")).toBeInTheDocument();
    expect(screen.getByText("Write the question.")).toBeInTheDocument();
    expect(postButton()).toBeDisabled();
    fireEvent.change(screen.getByRole("textbox", { name: "Question" }), {
      target: { value: "Ship it?" },
    });
    fireEvent.change(answer(1), { target: { value: "Yes" } });
    expect(screen.getByText("Add at least two answers.")).toBeInTheDocument();
    fireEvent.change(answer(2), { target: { value: "yes" } });
    expect(screen.getByText("“yes” is there twice.")).toBeInTheDocument();
    fireEvent.change(answer(2), { target: { value: "No" } });
    expect(postButton()).toBeEnabled();
  });

  it("sends the trimmed question, the non-empty answers in order and the switches", async () => {
    const { onClose, fetch } = await mount({
      question: "  Ship it? ",
      options: [" Yes", "", "No "],
    });
    fireEvent.click(screen.getByRole("switch", { name: "Let people pick more than one" }));
    fireEvent.click(screen.getByRole("switch", { name: "Close automatically" }));
    // The live preview follows the form.
    expect(document.querySelector(".pm-poll--preview")).toHaveTextContent("Multiple answers");
    fireEvent.click(postButton());
    await act(async () => {});
    const sent = fetch.requests.find((r) => r.method === "POST")!;
    expect(new URL(sent.url).pathname).toBe("/api/rooms/c-general/polls");
    expect(sent.body).toEqual({
      parentId: "m-root",
      question: "Ship it?",
      options: ["Yes", "No"],
      multiple: true,
      anonymous: false,
      allowAdding: false,
      // Tomorrow at the next full hour.
      closesAt: new Date(2026, 2, 3, 15, 0).toISOString(),
    });
    expect(screen.getByRole("status")).toHaveTextContent("Poll posted");
    expect(onClose).toHaveBeenCalled();
  });

  it("says why a post failed and lets it be tried again", async () => {
    const { onClose, fetch } = await mount(
      { question: "Ship it?", options: ["Yes", "No"] },
      {
        "POST /api/rooms/c-general/polls": { status: 403, json: { error: "Polls are off here." } },
      },
    );
    fireEvent.click(postButton());
    await act(async () => {});
    expect(screen.getByRole("alert")).toHaveTextContent(
      "Couldn't post the poll: Polls are off here.",
    );
    expect(onClose).not.toHaveBeenCalled();
    fetch.routes["POST /api/rooms/c-general/polls"] = { json: { id: "p-1" } };
    fireEvent.click(postButton());
    await act(async () => {});
    expect(onClose).toHaveBeenCalled();
    const sent = fetch.requests.filter((r) => r.method === "POST");
    expect(sent[0]!.body).toMatchObject({ closesAt: null });
  });
});
