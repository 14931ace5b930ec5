import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useState, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setFetch } from "../../lib/api/http";
import { member } from "../../lib/live/testing";
import type { HuddleNotes, NoteSuggestion, NotesPage } from "../types";
import type { SidePane } from "../window/Controls";
import { WindowPaneContext } from "../window/HuddleWindow";
import { ME, huddle, mountHuddles, type MountOptions } from "../window/testing";
import { notesPage } from "./testing";
import { ScreenConsent } from "./consent";
import { LinesPanel, NotesView } from "./NotesView";
import { EndedNotesButton, NotesPane, NotesStatus, NotesToggle, OwnScreenNotice } from "./slots";
import {
  BODY_COMING,
  BODY_NOTHING,
  LINES_NOTHING,
  READING,
  paneSubtitle,
  statusText,
} from "./texts";

afterEach(() => {
  cleanup();
  setFetch(null);
  vi.useRealTimers();
});

const NOTES = "/api/huddles/h-1/notes";
const on = (over: Partial<HuddleNotes> = {}): HuddleNotes => ({
  status: "on",
  by: ME,
  lines: 0,
  version: 1,
  ...over,
});
const page = notesPage;

function Window({ children }: { children: ReactNode }) {
  const [pane, setPane] = useState<SidePane>(null);
  return (
    <WindowPaneContext.Provider value={{ pane, setPane }}>
      {children}
      <span data-testid="pane">{pane ?? "none"}</span>
      {pane === "notes" && <NotesPane />}
    </WindowPaneContext.Provider>
  );
}

const members = [
  member({ id: "m-ana", displayName: "Ana Lima" }),
  member({ id: "a-scribe", displayName: "Scribe", kind: "agent" }),
];

async function inHuddle(ui: ReactNode, options: MountOptions = {}) {
  const mounted = mountHuddles(<Window>{ui}</Window>, {
    features: ["huddle-notes"],
    voice: true,
    members,
    ...options,
  });
  await mounted.join();
  return mounted;
}

describe("notes in the huddle window", () => {
  it("turns notes on from the toggle and opens the pane, which reads them", async () => {
    const m = await inHuddle(
      <>
        <NotesToggle />
        <NotesStatus />
      </>,
      {
        routes: {
          [`POST ${NOTES}`]: huddle({ participants: [{ memberId: ME }], notes: on() }),
          [`GET ${NOTES}`]: page({ body: "## Plan\n\nShip on **Friday**." }),
        },
      },
    );
    const toggle = screen.getByRole("button", {
      name: "Take notes: who says what, and what shared screens show",
    });
    expect(toggle).toHaveAttribute("aria-pressed", "false");
    await act(async () => fireEvent.click(toggle));
    expect(m.sent.some((s) => s.method === "POST" && s.path === NOTES)).toBe(true);
    const pane = await screen.findByRole("complementary", { name: "The huddle's notes" });
    expect(within(pane).getByText("Taken by your app · 0 lines")).toBeInTheDocument();
    expect(await within(pane).findByRole("heading", { name: "Plan" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Hide the notes" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    expect(screen.getByRole("status")).toHaveTextContent(
      "Notes are on, taken by your app: who says what, and what shared screens show.",
    );
    // The pane is open, so the status line offers no "Open".
    expect(screen.queryByRole("button", { name: "Open" })).toBeNull();
    fireEvent.click(within(pane).getByRole("button", { name: "Close the notes" }));
    expect(screen.getByTestId("pane")).toHaveTextContent("none");
    expect(screen.getByRole("button", { name: "The notes so far" })).toBeInTheDocument();
  });

  it("offers resuming paused notes here, and turning them off", async () => {
    const m = await inHuddle(<NotesStatus />, {
      huddle: { notes: on({ status: "paused", by: "m-ana" }) },
      routes: {
        [`POST ${NOTES}`]: huddle({
          participants: [{ memberId: ME }, { memberId: "m-ana" }],
          notes: on({ status: "paused", by: "m-ana", version: 2 }),
        }),
        [`DELETE ${NOTES}`]: huddle(),
      },
    });
    expect(screen.getByRole("status")).toHaveTextContent("Notes are paused: Ana left the huddle.");
    expect(screen.queryByRole("button", { name: "Open" })).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Resume here" })));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Turn off" })));
    expect(m.sent.filter((s) => s.path === NOTES).map((s) => s.method)).toEqual(["POST", "DELETE"]);
  });

  it("shows nothing while notes are off", async () => {
    await inHuddle(<NotesStatus />);
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("tells the sharer their screen goes into the notes, and keeps it out on request", async () => {
    const consent = new ScreenConsent();
    const m = await inHuddle(<OwnScreenNotice consent={consent} />, {
      huddle: { notes: on({ by: "m-ana" }) },
    });
    expect(screen.queryByText(/a picture of your screen/)).toBeNull();
    act(() =>
      m.medias[0]!.set({
        sharing: true,
        videos: [{ memberId: ME, source: "screen", sid: "TR_1", local: true }],
      }),
    );
    expect(
      screen.getByText(
        "Notes are on: a picture of your screen goes into the notes when it changes.",
      ),
    ).toBeInTheDocument();
    expect(consent.shownAt("TR_1")).not.toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Keep my screen out" }));
    expect(consent.isOut("TR_1")).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Add my screen" }));
    expect(consent.isOut("TR_1")).toBe(false);
  });
});

describe("the notes texts", () => {
  it.each([
    [
      "on",
      { kind: "you" },
      "Notes are on, taken by your app: who says what, and what shared screens show.",
    ],
    [
      "on",
      { kind: "named", first: "Ana" },
      "Notes are on, taken by Ana's app: who says what, and what shared screens show.",
    ],
    [
      "on",
      { kind: "unknown" },
      "Notes are on, taken by an app: who says what, and what shared screens show.",
    ],
    ["paused", { kind: "you" }, "Notes are paused: you left the huddle."],
    ["paused", { kind: "unknown" }, "Notes are paused: an app left the huddle."],
    ["off", { kind: "you" }, null],
  ] as const)("status %s by %j", (status, taker, text) => {
    expect(statusText(status, taker)).toBe(text);
  });

  it.each([
    [on({ lines: 1 }), "Taken by your app · 1 line"],
    [on({ status: "paused", lines: 12 }), "Paused · 12 lines"],
    [null, "Off · 0 lines"],
  ])("pane subtitle of %j", (notes, text) => {
    expect(paneSubtitle(notes, { kind: "you" })).toBe(text);
  });
});

const line = (id: number, speakerName: string, text: string, kind = "speech", at = "10:02") => ({
  id,
  kind,
  speakerName,
  text,
  startedAt: `2026-12-16T${at}:00`,
});

const suggestion = (over: Partial<NoteSuggestion>): NoteSuggestion => ({
  id: "s-1",
  lineId: null,
  agentId: "a-scribe",
  status: "open",
  correction: "",
  about: null,
  why: null,
  createdAt: "2026-12-16T10:05:00Z",
  decidedAt: null,
  decidedBy: null,
  ...over,
});

describe("notes view", () => {
  function mountView(answers: (NotesPage | Error)[], live = false, extra: MountOptions = {}) {
    const api = {
      notes: vi.fn(async () => {
        const next = answers.length > 1 ? answers.shift()! : answers[0]!;
        if (next instanceof Error) throw next;
        return next;
      }),
      decideSuggestion: vi.fn(async () => undefined),
    };
    const m = mountHuddles(<NotesView api={api} huddleId="h-1" live={live} />, {
      members,
      ...extra,
    });
    return { api, m };
  }

  it.each([
    [page(), BODY_NOTHING],
    [page({ lines: [line(1, "Ana Lima", "hi")] }), BODY_COMING],
  ])("says why there are no notes yet", async (answer, text) => {
    mountView([answer]);
    expect(screen.getByText(READING)).toBeInTheDocument();
    expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it("renders the body without pictures and says when it was written", async () => {
    mountView([
      page({
        body: 'Decided: **ship**.\n\n![chart](https://example.com/c.png)\n\n<iframe src="https://x.example"></iframe>',
        writtenAt: "2026-12-16T10:07:00",
      }),
    ]);
    const strong = await screen.findByText("ship");
    expect(strong.tagName).toBe("STRONG");
    expect(document.querySelector(".pm-md img, .pm-md iframe")).toBeNull();
    expect(screen.getByText("Written at 10:07 from what was said and shown.")).toBeInTheDocument();
  });

  it("groups who said what by speaker and kind, with accepted corrections under their line", async () => {
    mountView([
      page({
        lines: [
          line(1, "Ana Lima", "we ship friday", "speech", "10:02"),
          line(2, "Ana Lima", "or monday"),
          line(3, "Ana Lima", "A slide with the roadmap", "screen", "10:03"),
          line(4, "Bo Berg", "sounds good", "speech", "10:04"),
        ],
        suggestions: [
          suggestion({
            id: "s-old",
            lineId: 1,
            status: "accepted",
            correction: "we ship Thursday",
            createdAt: "2026-12-16T10:05:00Z",
            decidedBy: ME,
          }),
          suggestion({
            id: "s-new",
            lineId: 1,
            status: "accepted",
            correction: "we ship Friday",
            createdAt: "2026-12-16T10:06:00Z",
            decidedBy: "m-ana",
          }),
        ],
      }),
    ]);
    fireEvent.click(await screen.findByRole("tab", { name: "Who said what · 4" }));
    const groups = document.querySelectorAll(".hn-group");
    expect([...groups].map((g) => g.querySelector(".hn-group__head")!.textContent)).toEqual([
      "Ana Lima10:02",
      "Ana Lima's screen10:03",
      "Bo Berg10:04",
    ]);
    expect(groups[0]!.textContent).toContain(
      "we ship Friday · Scribe's correction, accepted by Ana",
    );
    expect(groups[0]!.textContent).not.toContain("Thursday");
  });

  it("says so when nobody was heard yet", async () => {
    mountView([page()]);
    fireEvent.click(await screen.findByRole("tab", { name: "Who said what · 0" }));
    expect(screen.getByText(LINES_NOTHING)).toBeInTheDocument();
  });

  it("lists corrections to check oldest first, decides one and reads again", async () => {
    const open = [
      suggestion({
        id: "s-2",
        correction: "Friday, not Monday",
        createdAt: "2026-12-16T10:09:00Z",
        lineId: 1,
      }),
      suggestion({
        id: "s-1",
        correction: "Budget is 40k",
        about: "the budget",
        why: "Ana said 40, not 14.",
      }),
    ];
    const decided = [
      suggestion({
        id: "s-3",
        status: "dismissed",
        correction: "Wrong",
        decidedAt: "2026-12-16T10:01:00Z",
        decidedBy: "m-ana",
      }),
      suggestion({
        id: "s-4",
        status: "accepted",
        correction: "Right",
        decidedAt: "2026-12-16T10:08:00Z",
      }),
    ];
    const { api } = mountView([
      page({ lines: [line(1, "Ana Lima", "we ship monday")], suggestions: [...open, ...decided] }),
    ]);
    expect(await screen.findByRole("tab", { name: "Notes · 2 to check" })).toBeInTheDocument();
    const cards = [...document.querySelectorAll(".hn-check .hn-card")];
    expect(cards.map((c) => c.querySelector(".hn-card__about")!.textContent)).toEqual([
      "About the budget",
      "Ana Lima said “we ship monday”",
    ]);
    expect(cards[0]).toHaveTextContent("Scribe suggests a correction");
    expect(cards[0]).toHaveTextContent("Ana said 40, not 14.");
    const earlier = [...document.querySelectorAll(".hn-earlier .hn-card")];
    expect(screen.getByText("Earlier corrections · 2")).toBeInTheDocument();
    expect(earlier.map((c) => c.querySelector(".hn-card__head")!.textContent)).toEqual([
      "Scribe corrected · Accepted",
      "Scribe suggested · Dismissed by Ana",
    ]);
    expect(earlier[1]!.querySelector("s")).toHaveTextContent("Wrong");

    const reads = api.notes.mock.calls.length;
    const accept = within(cards[0] as HTMLElement).getByRole("button", { name: "Accept" });
    await act(async () => fireEvent.click(accept));
    expect(api.decideSuggestion).toHaveBeenCalledWith("h-1", "s-1", "accepted");
    await waitFor(() => expect(api.notes.mock.calls.length).toBeGreaterThan(reads));
  });

  it("toasts a failed decision and reads again", async () => {
    const { api } = mountView([
      page({ suggestions: [suggestion({ correction: "x", about: "y" })] }),
    ]);
    api.decideSuggestion.mockRejectedValueOnce(new Error("That was decided already."));
    const dismiss = await screen.findByRole("button", { name: "Dismiss" });
    const reads = api.notes.mock.calls.length;
    await act(async () => fireEvent.click(dismiss));
    expect(await screen.findByText("That was decided already.")).toBeInTheDocument();
    expect(api.notes.mock.calls.length).toBeGreaterThan(reads);
  });

  it("polls every 5 s only when live", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: false, toFake: ["setInterval", "clearInterval"] });
    const live = mountView([page()], true);
    await screen.findByText(BODY_NOTHING);
    for (let i = 0; i < 3; i++) await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(live.api.notes).toHaveBeenCalledTimes(4);
    cleanup();
    const still = mountView([page()], false);
    await screen.findByText(BODY_NOTHING);
    for (let i = 0; i < 3; i++) await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(still.api.notes).toHaveBeenCalledTimes(1);
  });
});

describe("notes of an ended huddle", () => {
  it("opens a dialog that says when the huddle had no notes", async () => {
    mountHuddles(
      <EndedNotesButton huddle={huddle({ status: "ended", notes: on({ lines: 3 }) })} />,
      {
        routes: {},
      },
    );
    fireEvent.click(screen.getByRole("button", { name: "Notes" }));
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getByText("3 lines")).toBeInTheDocument();
    expect(
      await within(dialog).findByText("Notes weren't taken in this huddle."),
    ).toBeInTheDocument();
  });
});

describe("who said what, live", () => {
  /** A scroller 200 px high whose content grows 20 px a line. */
  function follow(live: boolean) {
    let lines = [line(1, "Ana Lima", "one")];
    const ui = () => <LinesPanel lines={lines} suggestions={[]} live={live} credit={() => ""} />;
    const view = render(ui());
    const el = view.container.querySelector<HTMLElement>(".hn-lines")!;
    Object.defineProperty(el, "clientHeight", { value: 200 });
    Object.defineProperty(el, "scrollHeight", { get: () => 400 + lines.length * 20 });
    const add = () => {
      lines = [...lines, line(lines.length + 1, "Bo Berg", "more")];
      view.rerender(ui());
    };
    const scrollTo = (top: number) => {
      el.scrollTop = top;
      fireEvent.scroll(el);
    };
    return { el, add, scrollTo };
  }

  it("keeps up with new lines while the reader is within 40 px of the bottom", () => {
    const f = follow(true);
    f.add();
    expect(f.el.scrollTop).toBe(440);
    f.scrollTo(440 - 200 - 40);
    f.add();
    expect(f.el.scrollTop).toBe(460);
    f.scrollTo(100);
    f.add();
    expect(f.el.scrollTop).toBe(100);
  });

  it("stays put in a dialog, which isn't live", () => {
    const f = follow(false);
    f.add();
    expect(f.el.scrollTop).toBe(0);
  });
});
