import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { ApiError } from "../../../lib/api/errors";
import type { EpisodeDetail } from "../types";
import type { MemoryContextValue } from "../view/context";
import { EpisodeDrawer } from "./EpisodeDrawer";
import { episode, memory, memoryContext, withMemory } from "./testing";

const client = vi.hoisted(() => ({ episode: vi.fn() }));
vi.mock("../client", () => ({ useMemoryClient: () => client }));

const NOW = new Date(2025, 2, 12, 15, 0);

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const HUDDLE: EpisodeDetail = {
  ...episode({ id: "e1" }),
  id: "e1",
  kind: "huddle",
  name: "Huddle in #releases “Release <sync>”",
  roomId: "r2",
  roles: ["listened"],
  startedAt: "2025-03-10T09:05:00",
  lastActivityAt: "2025-03-10T09:40:00",
  messages: 12,
  summary: "Releases move to <b>Thursdays</b>.",
  people: [
    { memberId: "m1", role: "asked" },
    { memberId: "m2", role: "talked" },
  ],
  threadRootId: "msg-9",
  decisionList: ["Nothing ships on a Friday."],
  actionList: [
    { task: "Renew the certificate", owner: "m2" },
    { task: "Write the notes", owner: null },
  ],
  openQuestions: ["Announce it in the app?"],
};

const MEMORIES = [
  memory({
    id: "live-1",
    content: "Releases go out on Thursdays.",
    kind: "decision",
    learnedFrom: { id: "e1" },
    pinned: true,
    recallCount: 3,
  }),
  memory({
    id: "live-2",
    content: "Code freeze until Monday.",
    learnedFrom: { id: "e1" },
    expiresAt: "2025-03-11T09:00:00",
    recallCount: 1,
  }),
  // Replaced twice: "Show" reaches the live memory at the end of the chain.
  memory({
    id: "old-1",
    content: "Releases go out on Wednesdays.",
    learnedFrom: { id: "e1" },
    supersededBy: "mid-1",
    supersededAt: "2025-03-02T10:00:00",
  }),
  memory({
    id: "mid-1",
    content: "Releases go out on Tuesdays.",
    supersededBy: "head-1",
    supersededAt: "2025-03-05T10:00:00",
  }),
  memory({ id: "head-1", content: "Releases go out on Mondays." }),
  memory({ id: "elsewhere", content: "Not from here.", learnedFrom: { id: "e2" } }),
];

function Harness(props: { value: MemoryContextValue; onClosed(): void }) {
  const [open, setOpen] = useState(false);
  return withMemory(
    props.value,
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Opener
      </button>
      {open && (
        <EpisodeDrawer
          episodeId="e1"
          onClose={() => {
            props.onClosed();
            setOpen(false);
          }}
        />
      )}
    </>,
  );
}

/** Renders the page with its opener, opens the drawer and lets the detail arrive. */
async function openDrawer(value = memoryContext({ all: MEMORIES, episodes: [HUDDLE] })) {
  const user = userEvent.setup();
  const closes = vi.fn();
  render(<Harness value={value} onClosed={closes} />);
  const opener = screen.getByRole("button", { name: "Opener" });
  await user.click(opener);
  const dialog = await screen.findByRole("dialog", { name: "Huddle “Release <sync>”" });
  await screen.findByRole("heading", { name: "Minutes" });
  return { user, opener, dialog, value, closes };
}

beforeEach(() => {
  vi.useFakeTimers({ now: NOW, toFake: ["Date"] });
  client.episode.mockReset();
  client.episode.mockResolvedValue(HUDDLE);
});
afterEach(() => {
  vi.useRealTimers();
  document.body.querySelectorAll(".pm-select-menu, [role='menu']").forEach((el) => el.remove());
});

describe("the episode drawer", () => {
  it("shows what happened, who took part and what came of it, as text", async () => {
    const { dialog } = await openDrawer();
    expect(client.episode).toHaveBeenCalledWith("a1", "e1");
    const d = within(dialog);
    expect(dialog).toHaveTextContent("#releases private");
    expect(dialog).toHaveTextContent("10 Mar, 09:05–09:40");
    expect(dialog).toHaveTextContent("12 messages");
    expect(dialog).toHaveTextContent("Scout: listened in");
    expect(dialog).toHaveTextContent(
      "Private. It's recalled only for people who can read #releases. Where a run is somewhere " +
        "wider, its lines are marked private and Scout shares only what's asked for.",
    );
    expect(
      within(d.getByRole("region", { name: "Who took part" }))
        .getAllByRole("listitem")
        .map((li) => li.textContent),
    ).toEqual(["Youasked", "Tomás Bergwas there"]);
    expect(d.getByRole("region", { name: "Minutes" })).toHaveTextContent(
      "Releases move to <b>Thursdays</b>.",
    );
    expect(dialog.querySelector("b")).toBeNull();
    expect(d.getByRole("region", { name: "Decisions" })).toHaveTextContent(
      "Nothing ships on a Friday.",
    );
    expect(
      within(d.getByRole("region", { name: "Actions" }))
        .getAllByRole("listitem")
        .map((li) => li.textContent),
    ).toEqual(["Renew the certificate · Tomás Berg", "Write the notes"]);
    expect(d.getByRole("region", { name: "Open questions" })).toHaveTextContent(
      "Announce it in the app?",
    );

    const learned = within(d.getByRole("region", { name: "Memories learned from it" }))
      .getAllByRole("listitem")
      .map((li) => li.textContent);
    expect(learned).toEqual([
      "Releases go out on Thursdays.Decision · core · recalled 3 timesShow",
      "Code freeze until Monday.Fact · recalled 1 time · expiredShow",
      "Releases go out on Wednesdays.Replaced 2 Mar by “Releases go out on Tuesdays.”Show",
    ]);
  });

  it("says so when the detail can't be had, and when nothing was learned yet", async () => {
    const gone = deferred<EpisodeDetail>();
    client.episode.mockReturnValueOnce(gone.promise);
    const user = userEvent.setup();
    render(<Harness value={memoryContext({ episodes: [HUDDLE] })} onClosed={vi.fn()} />);
    await user.click(screen.getByRole("button", { name: "Opener" }));
    expect(screen.getByRole("dialog")).toHaveTextContent("Loading…");
    await act(async () => gone.reject(new ApiError("Not found", 404)));
    const dialog = await screen.findByRole("dialog", { name: "Not available" });
    expect(dialog).toHaveTextContent("It's gone, or you can't read it now.");

    await user.click(within(dialog).getByRole("button", { name: "Close" }));
    client.episode.mockResolvedValueOnce({
      ...HUDDLE,
      kind: "thread",
      roomId: "r1",
      summary: null,
      messages: 2,
    });
    await user.click(screen.getByRole("button", { name: "Opener" }));
    const thread = await screen.findByRole("region", { name: "Summary" });
    expect(thread).toHaveTextContent("2 messages: too short to summarise");
    const drawer = screen.getByRole("dialog");
    expect(drawer).not.toHaveTextContent("Private.");
    expect(drawer).toHaveTextContent(
      "None you can see. Memories are learned from a conversation once it's summarised.",
    );
    expect(within(drawer).getByRole("button", { name: "Open the thread" })).toBeInTheDocument();
  });

  it("keeps Tab inside, and gives focus back when it closes", async () => {
    const { user, opener, dialog } = await openDrawer();
    expect(dialog).toHaveFocus();
    const close = within(dialog).getByRole("button", { name: "Close" });
    const last = within(dialog).getByRole("button", { name: "Open the huddle's thread" });
    await user.tab();
    expect(close).toHaveFocus();
    await user.tab({ shift: true });
    expect(last).toHaveFocus();
    await user.tab();
    expect(close).toHaveFocus();
    await user.tab();
    expect(within(dialog).getAllByRole("button", { name: "Show" })[0]).toHaveFocus();

    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(opener).toHaveFocus();
  });

  it("leaves Escape to an open select menu or memory menu", async () => {
    const { user, closes } = await openDrawer();
    for (const markup of [
      '<div class="pm-select-menu" role="listbox"></div>',
      '<div role="menu" aria-label="More for this memory"></div>',
    ]) {
      document.body.insertAdjacentHTML("beforeend", markup);
      await user.keyboard("{Escape}");
      expect(screen.getByRole("dialog")).toBeInTheDocument();
      document.body.lastElementChild!.remove();
    }
    expect(closes).not.toHaveBeenCalled();
    await user.keyboard("{Escape}");
    expect(closes).toHaveBeenCalledTimes(1);
  });

  it("closes on a press on the backdrop, not inside", async () => {
    const { dialog, closes } = await openDrawer();
    fireEvent.pointerDown(within(dialog).getByRole("heading", { name: "Minutes" }));
    expect(closes).not.toHaveBeenCalled();
    fireEvent.pointerDown(dialog.parentElement!);
    expect(closes).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("closes before showing a memory or opening the conversation", async () => {
    const { user, dialog, value, closes } = await openDrawer();
    const shows = within(dialog).getAllByRole("button", { name: "Show" });
    await user.click(shows[2]!);
    expect(closes).toHaveBeenCalledTimes(1);
    expect(value.showMemory).toHaveBeenCalledWith("head-1");

    await user.click(screen.getByRole("button", { name: "Opener" }));
    await user.click(await screen.findByRole("button", { name: "Open the huddle's thread" }));
    expect(closes).toHaveBeenCalledTimes(2);
    expect(value.openConversation).toHaveBeenCalledWith("r2", "msg-9");
  });

  it("ignores a detail that arrives after another episode was asked for", async () => {
    const first = deferred<EpisodeDetail>();
    client.episode.mockImplementation((_agent: string, id: string) =>
      id === "e1" ? first.promise : Promise.resolve({ ...HUDDLE, id: "e2", name: "Later one" }),
    );
    const value = memoryContext();
    const { rerender } = render(
      withMemory(value, <EpisodeDrawer episodeId="e1" onClose={vi.fn()} />),
    );
    rerender(withMemory(value, <EpisodeDrawer episodeId="e2" onClose={vi.fn()} />));
    await screen.findByRole("dialog", { name: "Huddle “Later one”" });
    await act(async () => first.resolve(HUDDLE));
    expect(screen.getByRole("dialog", { name: "Huddle “Later one”" })).toBeInTheDocument();
  });
});
