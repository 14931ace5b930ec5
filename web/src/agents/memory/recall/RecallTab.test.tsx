import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { ApiError } from "../../../lib/api/errors";
import { conversation } from "../../../lib/live/testing";
import { memoryContext, withMemory } from "../episodes/testing";
import type { RecallAnswer, RecallQuestion } from "../types";
import { RecallTab } from "./RecallTab";

const fakes = vi.hoisted(() => ({
  testRecall: vi.fn(),
  conversations: new Map<string, unknown>(),
}));
vi.mock("../client", () => ({ useMemoryClient: () => ({ testRecall: fakes.testRecall }) }));
vi.mock("../../../lib/live", async (original) => ({
  ...(await original<typeof import("../../../lib/live")>()),
  useWorkspace: () => ({ state: { conversations: fakes.conversations } }),
}));

const ROOMS = [
  conversation({ id: "r2", kind: "room", name: "releases", private: true }),
  conversation({ id: "r3", kind: "dm", memberIds: ["m1", "m2"] }),
  conversation({ id: "r1", kind: "room", name: "general", memberIds: ["m1", "a1"] }),
];

const EMPTY: RecallAnswer = {
  core: { items: [] },
  matched: { items: [] },
  leftOut: { items: [] },
  prompt: [],
};

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const asked = (): RecallQuestion[] => fakes.testRecall.mock.calls.map((c) => c[1]);
const flush = () => act(async () => {});

function renderTab() {
  return render(withMemory(memoryContext(), <RecallTab />));
}

function typeMessage(text: string) {
  fireEvent.change(screen.getByRole("textbox"), { target: { value: text } });
}

function pick(select: string, option: string) {
  fireEvent.click(screen.getByRole("button", { name: select }));
  fireEvent.click(screen.getByRole("option", { name: option }));
}

beforeEach(() => {
  vi.useFakeTimers();
  fakes.testRecall.mockReset();
  fakes.testRecall.mockResolvedValue(EMPTY);
  fakes.conversations = new Map(ROOMS.map((c) => [c.id, c]));
});
afterEach(() => {
  vi.useRealTimers();
});

describe("Test recall", () => {
  it("asks at once for the viewer in the first place, then 350 ms after the message goes quiet", async () => {
    renderTab();
    await flush();
    expect(asked()).toEqual([{ askerId: "m1", roomId: "r1", message: "" }]);
    expect(screen.getByRole("button", { name: "Asked by" })).toHaveTextContent("Mira Okafor (you)");
    expect(screen.getByRole("textbox", { name: "What you'd ask Scout" })).toBeInTheDocument();

    typeMessage("rel");
    await act(async () => vi.advanceTimersByTime(200));
    typeMessage("release");
    await act(async () => vi.advanceTimersByTime(349));
    expect(asked()).toHaveLength(1);
    await act(async () => vi.advanceTimersByTime(1));
    expect(asked()).toEqual([
      { askerId: "m1", roomId: "r1", message: "" },
      { askerId: "m1", roomId: "r1", message: "release" },
    ]);
  });

  it("asks at once when Asked by or In changes, with the message as typed", async () => {
    renderTab();
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Asked by" }));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Mira Okafor (you)",
      "Nelka Dev",
      "Tomás Berg",
    ]);
    fireEvent.click(screen.getByRole("option", { name: "Mira Okafor (you)" }));

    typeMessage("notes");
    await act(async () => vi.advanceTimersByTime(100));
    pick("Asked by", "Tomás Berg");
    expect(asked().at(-1)).toEqual({ askerId: "m2", roomId: "r1", message: "notes" });
    expect(screen.getByRole("textbox", { name: "What Tomás Berg would ask Scout" })).toBeVisible();

    fireEvent.click(screen.getByRole("button", { name: "In" }));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "#general",
      "#releases",
      "DM with Tomás Berg",
    ]);
    fireEvent.click(screen.getByRole("option", { name: "#releases" }));
    expect(asked().at(-1)).toEqual({ askerId: "m2", roomId: "r2", message: "notes" });

    // The message's wait was overtaken: nothing more is sent for it.
    await act(async () => vi.advanceTimersByTime(1000));
    expect(asked()).toHaveLength(3);
  });

  it("shows only the answer to the latest question", async () => {
    const answers = [deferred<RecallAnswer>(), deferred<RecallAnswer>(), deferred<RecallAnswer>()];
    answers.forEach((a) => fakes.testRecall.mockReturnValueOnce(a.promise));
    const said = (text: string): RecallAnswer => ({
      ...EMPTY,
      matched: { items: [{ memoryId: text, kind: "fact", content: text }] },
    });
    renderTab();
    expect(screen.getByRole("status")).toHaveTextContent("Working it out…");
    typeMessage("deploys");
    await act(async () => vi.advanceTimersByTime(350));
    typeMessage("staging");
    await act(async () => vi.advanceTimersByTime(350));
    expect(asked().map((q) => q.message)).toEqual(["", "deploys", "staging"]);

    await act(async () => answers[2]!.resolve(said("Staging is rebuilt hourly.")));
    await act(async () => answers[1]!.resolve(said("Deploys use the vault key.")));
    await act(async () => answers[0]!.reject(new Error("Too late")));
    expect(screen.getByText("Staging is rebuilt hourly.")).toBeInTheDocument();
    expect(screen.queryByText("Deploys use the vault key.")).toBeNull();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("status")).toHaveTextContent("");
  });

  it("draws every group of an answer, as text", async () => {
    fakes.testRecall.mockResolvedValue({
      core: {
        items: [{ memoryId: "c1", kind: "decision", content: "Releases go out on Thursdays." }],
        unseen: 1,
      },
      matched: {
        items: [
          {
            memoryId: "x1",
            kind: "procedure",
            content: "Draft <b>release notes</b> go in docs/releases/.",
            privateFrom: "Mira's private chat with Scout",
          },
        ],
      },
      matchedTotal: 3,
      unmatched: 20,
      alsoGiven: { items: [{ memoryId: "n1", content: "Staging resets on Sundays." }] },
      leftOut: {
        items: [
          { memoryId: "l1", content: "Tomás wants a heads-up.", reason: "Kept for Tomás" },
          { memoryId: "l2", content: "The billing flag stays on." },
        ],
        unseen: 2,
      },
      prompt: ["## Memory", "- Releases go out on Thursdays."],
    } satisfies RecallAnswer);
    renderTab();
    typeMessage("Where do the release notes go?");
    await act(async () => vi.advanceTimersByTime(350));

    const region = (name: string) => screen.getByRole("region", { name });
    expect(region("Core")).toHaveTextContent("Core2, always given");
    expect(region("Core")).toHaveTextContent("Releases go out on Thursdays.Pinned");
    expect(region("Core")).toHaveTextContent("1 memory you can't see");

    const matched = region("Matches this message");
    expect(matched).toHaveTextContent("1 of 3 · 20 more it may have weren't matched");
    expect(matched).toHaveTextContent("Draft <b>release notes</b> go in docs/releases/.");
    expect(matched.querySelector("b")).toBeNull();
    expect([...matched.querySelectorAll("mark")].map((m) => m.textContent)).toEqual([
      "release",
      "notes",
    ]);
    expect(matched).toHaveTextContent(
      "Matches release notes · private Mira's private chat with Scout",
    );

    expect(region("Also given")).toHaveTextContent("1, the newest, to make up 12");
    expect(region("Also given")).toHaveTextContent("Staging resets on Sundays.Newest");
    expect(
      within(region("The memory part of its prompt")).getByText(/## Memory/),
    ).toHaveTextContent("## Memory - Releases go out on Thursdays.");

    const left = region("Left out, though they match");
    expect(
      within(left)
        .getAllByRole("listitem")
        .map((li) => li.textContent),
    ).toEqual([
      "Tomás wants a heads-up.Kept for Tomás",
      "The billing flag stays on.Not for this run",
      "2 memories you can't see",
    ]);
    expect(screen.getByText(/Core memories are left out too/)).toHaveTextContent(
      "wider, like #general, so Scout repeats only what was asked for.",
    );
  });

  it("says what is empty, and when few enough memories mean every one is given", async () => {
    renderTab();
    await flush();
    expect(screen.getByRole("region", { name: "Core" })).toHaveTextContent(
      "No core memories reach this run.",
    );
    expect(screen.getByRole("region", { name: "Matches this message" })).toHaveTextContent(
      "Type a message to see what matches it.",
    );
    expect(screen.queryByRole("region", { name: "Also given" })).toBeNull();
    expect(screen.getByRole("region", { name: "The memory part of its prompt" })).toHaveTextContent(
      "(nothing)",
    );
    expect(screen.getByRole("region", { name: "Left out, though they match" })).toHaveTextContent(
      "Nothing that matches is left out.",
    );

    fakes.testRecall.mockResolvedValue({
      ...EMPTY,
      all: true,
      total: 1,
      alsoGiven: { items: [{ memoryId: "n1", content: "The only one." }] },
    });
    typeMessage("anything");
    await act(async () => vi.advanceTimersByTime(350));
    expect(screen.getByRole("region", { name: "Matches this message" })).toHaveTextContent(
      "0, of 1 memory it may haveNothing matches beyond the core memories.",
    );
    expect(screen.getByRole("region", { name: "Also given" })).toHaveTextContent(
      "1: few enough that it gets every oneThe only one.It may have it, and there are few",
    );
  });

  it("says when the asker isn't there, and when it couldn't work it out", async () => {
    fakes.testRecall
      .mockResolvedValueOnce(EMPTY)
      .mockResolvedValueOnce({ ...EMPTY, notInRoom: true });
    renderTab();
    await flush();
    pick("Asked by", "Tomás Berg");
    await flush();
    expect(
      screen.getByText("Tomás Berg isn't in #general, so they can't ask Scout there."),
    ).toBeInTheDocument();
    expect(screen.queryByRole("region", { name: "Core" })).toBeNull();

    fakes.testRecall.mockRejectedValueOnce(new ApiError("The agent is gone.", 404));
    pick("Asked by", "Nelka Dev");
    await flush();
    expect(screen.getByRole("alert")).toHaveTextContent("The agent is gone.");

    fakes.testRecall.mockRejectedValueOnce(new Error(""));
    pick("In", "#releases");
    await flush();
    expect(screen.getByRole("alert")).toHaveTextContent("Couldn't work it out.");
  });

  it("asks nothing when the viewer is in no conversation", async () => {
    fakes.conversations = new Map();
    renderTab();
    await flush();
    expect(screen.getByText("You're not in any conversation to test it in.")).toBeInTheDocument();
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(fakes.testRecall).not.toHaveBeenCalled();
  });
});
