import { act, fireEvent, screen, within } from "@testing-library/react";
import type { RecordedRequest } from "../../lib/api/testing";
import { message } from "../../lib/live/testing";
import { renderInWorkspace, type Mounted } from "../reactions/testing";
import type { MessageRecord, Poll } from "../types";
import { RowStates, RowStatesProvider } from "../row";
import { PollView } from "./PollView";

let mounted: Mounted | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
});

function pollMessage(fields: Partial<Poll>, author = "m-rina"): MessageRecord {
  return {
    ...message({ roomId: "c-general", id: "p-1", authorMemberId: author }),
    poll: {
      question: "Where should the offsite be?",
      options: [
        { id: "o-1", text: "Lisbon", votes: 2, voterIds: ["m-me", "m-rina"] },
        { id: "o-2", text: "Oslo", votes: 1, voterIds: ["m-tomas"] },
        { id: "o-3", text: "Riga", votes: 0, voterIds: [] },
      ],
      voters: 3,
      closedAt: null,
      closedBy: null,
      ...fields,
    },
  };
}

const mine = (ids: string[]) => ({ json: { mine: ids } });
const posts = (m: Mounted) =>
  m.fetch.requests
    .filter((r: RecordedRequest) => r.method !== "GET")
    .map((r) => [r.method, new URL(r.url).pathname, r.body]);

async function mount(msg: MessageRecord, routes = {}) {
  mounted = await renderInWorkspace(<PollView message={msg} />, {
    routes: {
      "POST /api/polls/p-1/vote": mine([]),
      "POST /api/polls/p-1/close": mine([]),
      "POST /api/polls/p-1/options": mine([]),
      "DELETE /api/polls/p-1/options/o-3": mine([]),
      ...routes,
    },
  });
  return mounted;
}

const option = (name: RegExp) => screen.getByRole("button", { name });

describe("voting", () => {
  it("in a single-answer poll, picks an option, and clicking one's own answer takes the vote back", async () => {
    const m = await mount(pollMessage({}));
    expect(option(/Lisbon/)).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByText(/3 votes · click your answer again/)).toBeInTheDocument();
    fireEvent.click(option(/Lisbon/));
    await act(async () => {});
    fireEvent.click(option(/Oslo/));
    await act(async () => {});
    expect(posts(m)).toEqual([
      ["POST", "/api/polls/p-1/vote", { option: null }],
      ["POST", "/api/polls/p-1/vote", { option: "o-2" }],
    ]);
  });

  it("in a multiple-answer poll, adds or takes back each answer", async () => {
    const m = await mount(pollMessage({ multiple: true }));
    fireEvent.click(option(/Lisbon/));
    await act(async () => {});
    fireEvent.click(option(/Riga/));
    await act(async () => {});
    expect(posts(m)).toEqual([
      ["POST", "/api/polls/p-1/vote", { option: "o-1", selected: false }],
      ["POST", "/api/polls/p-1/vote", { option: "o-3", selected: true }],
    ]);
  });

  it("holds every answer while a vote runs, and shows a refusal as a danger toast", async () => {
    let answer!: (reply: { status: number; json: unknown }) => void;
    await mount(pollMessage({}), {
      "POST /api/polls/p-1/vote": () => new Promise((resolve) => (answer = resolve)),
    });
    fireEvent.click(option(/Oslo/));
    await act(async () => {});
    const options = screen.getAllByRole("button", { name: /Lisbon|Oslo|Riga/ });
    expect(options.map((b) => (b as HTMLButtonElement).disabled)).toEqual([true, true, true]);
    await act(async () => answer({ status: 409, json: { error: "This poll is closed." } }));
    expect(screen.getByRole("alert")).toHaveTextContent("This poll is closed.");
    expect(option(/Oslo/)).toBeEnabled();
  });

  it("can't be voted in once closed, and says who closed it", async () => {
    await mount(pollMessage({ closedAt: "2026-03-02T10:00:00Z", closedBy: "m-tomas" }));
    expect(option(/Oslo/)).toBeDisabled();
    expect(screen.getByText("Closed")).toBeInTheDocument();
    expect(screen.getByText("3 votes · closed by Tomás")).toBeInTheDocument();
    expect(screen.getByRole("region", { name: "Poll" })).toHaveClass("pm-poll--closed");
  });
});

describe("an anonymous poll", () => {
  const anonymous = (votes: number) =>
    pollMessage({
      anonymous: true,
      options: [
        { id: "o-1", text: "Lisbon", votes, voterIds: [] },
        { id: "o-2", text: "Oslo", votes: 1, voterIds: [] },
      ],
    });

  it("reads the viewer's choices on open and whenever a count changes, and takes a vote's answer", async () => {
    const m = await mount(anonymous(1), { "GET /api/polls/p-1": mine(["o-2"]) });
    expect(option(/Oslo/)).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByRole("region", { name: "Poll" })).not.toHaveClass("pm-poll--needs");
    // Nobody is named, not even by faces.
    expect(document.querySelector(".pm-poll__faces")).toBeNull();

    m.fetch.routes["GET /api/polls/p-1"] = mine(["o-1"]);
    m.again(<PollView message={anonymous(2)} />);
    await act(async () => {});
    expect(option(/Lisbon/)).toHaveAttribute("aria-pressed", "true");
    const reads = m.fetch.requests.filter((r) => r.url.endsWith("/api/polls/p-1"));
    expect(reads).toHaveLength(2);

    m.fetch.routes["POST /api/polls/p-1/vote"] = mine([]);
    fireEvent.click(option(/Lisbon/));
    await act(async () => {});
    expect(option(/Lisbon/)).toHaveAttribute("aria-pressed", "false");
    expect(screen.getByRole("region", { name: "Poll" })).toHaveClass("pm-poll--needs");
  });
});

describe("the author's controls", () => {
  it("closes and reopens", async () => {
    const m = await mount(pollMessage({}, "m-me"));
    fireEvent.click(screen.getByRole("button", { name: "Close poll" }));
    await act(async () => {});
    m.again(<PollView message={pollMessage({ closedAt: "2026-03-02T10:00:00Z" }, "m-me")} />);
    fireEvent.click(screen.getByRole("button", { name: "Reopen" }));
    await act(async () => {});
    expect(posts(m)).toEqual([
      ["POST", "/api/polls/p-1/close", { reopen: false }],
      ["POST", "/api/polls/p-1/close", { reopen: true }],
    ]);
  });

  it("may take out only an unvoted option while more than two remain", async () => {
    const m = await mount(pollMessage({}, "m-me"));
    const takeOut = screen.getAllByRole("button", { name: /^Take out/ });
    expect(takeOut.map((b) => b.getAttribute("aria-label"))).toEqual(["Take out “Riga”"]);
    fireEvent.click(takeOut[0]!);
    await act(async () => {});
    expect(posts(m)).toEqual([["DELETE", "/api/polls/p-1/options/o-3", undefined]]);

    m.again(
      <PollView
        message={pollMessage(
          {
            options: [
              { id: "o-1", text: "Lisbon", votes: 0, voterIds: [] },
              { id: "o-2", text: "Oslo", votes: 0, voterIds: [] },
            ],
          },
          "m-me",
        )}
      />,
    );
    expect(screen.queryByRole("button", { name: /^Take out/ })).toBeNull();
  });

  it("offers none of it to others", async () => {
    await mount(pollMessage({}));
    expect(screen.queryByRole("button", { name: "Close poll" })).toBeNull();
    expect(screen.queryByRole("button", { name: /^Take out/ })).toBeNull();
  });
});

describe("adding an answer", () => {
  it("sends the trimmed text on Enter; Escape and an empty text just close the field", async () => {
    const m = await mount(pollMessage({ allowAdding: true }));
    const open = () => {
      fireEvent.click(screen.getByRole("button", { name: "Add an answer" }));
      return screen.getByRole("textbox", { name: "Another answer" });
    };
    fireEvent.keyDown(open(), { key: "Escape" });
    fireEvent.keyDown(open(), { key: "Enter" });
    expect(screen.queryByRole("textbox")).toBeNull();

    const field = open();
    expect(field).toHaveAttribute("maxlength", "100");
    fireEvent.change(field, { target: { value: "  Tallinn " } });
    fireEvent.keyDown(field, { key: "Enter" });
    await act(async () => {});
    expect(posts(m)).toEqual([["POST", "/api/polls/p-1/options", { text: "Tallinn" }]]);
    expect(screen.queryByRole("textbox")).toBeNull();
  });

  it.each([
    ["not allowed", { allowAdding: false }],
    ["closed", { allowAdding: true, closedAt: "2026-03-02T10:00:00Z" }],
    [
      "twenty options",
      {
        allowAdding: true,
        options: Array.from({ length: 20 }, (_, i) => ({
          id: `o-${i}`,
          text: `${i}`,
          votes: 0,
          voterIds: [],
        })),
      },
    ],
  ])("isn't offered when %s", async (_, fields) => {
    await mount(pollMessage(fields));
    expect(screen.queryByRole("button", { name: "Add an answer" })).toBeNull();
  });
});

it("shows up to three faces and the count for a named poll", async () => {
  await mount(
    pollMessage({
      options: [
        {
          id: "o-1",
          text: "Lisbon",
          votes: 4,
          voterIds: ["m-me", "m-rina", "m-tomas", "a-scout"],
        },
        { id: "o-2", text: "Oslo", votes: 0, voterIds: [] },
      ],
      voters: 4,
    }),
  );
  const lisbon = option(/Lisbon/);
  expect(lisbon.querySelector(".pm-poll__faces")!.children).toHaveLength(3);
  expect(within(lisbon).getByText("4")).toBeInTheDocument();
  expect(lisbon).toHaveAttribute("title", "Nelka Dev, Rina Solberg, Tomás Ek and Scout");
  expect(lisbon.querySelector(".pm-poll__bar")).toHaveStyle({ width: "100%" });
  expect(option(/Oslo/)).toHaveAttribute("title", "Vote for this");
});

describe("a poll's row drawn again after the list let it go", () => {
  // The list keeps what the user did in a row above it; the row's element comes and goes.
  const states = new RowStates();
  const inList = (msg: MessageRecord, shown: boolean) => (
    <RowStatesProvider value={states}>{shown && <PollView message={msg} />}</RowStatesProvider>
  );

  it("keeps an answer being typed, and an anonymous poll's choice until the server answers", async () => {
    const msg = {
      ...pollMessage({ allowAdding: true, anonymous: true }),
      id: "p-1",
    };
    const m = await renderInWorkspace(inList(msg, true), {
      routes: { "GET /api/polls/p-1": mine(["o-2"]) },
    });
    mounted = m;
    await act(async () => {});
    fireEvent.click(screen.getByRole("button", { name: "Add an answer" }));
    fireEvent.change(screen.getByRole("textbox", { name: "Another answer" }), {
      target: { value: "Tall" },
    });

    m.again(inList(msg, false));
    expect(screen.queryByRole("region", { name: "Poll" })).toBeNull();
    // The server is slow the second time: the choice shows from the list's memory meanwhile.
    let answer = () => {};
    m.fetch.routes["GET /api/polls/p-1"] = async () => {
      await new Promise<void>((go) => (answer = go));
      return mine(["o-2"]);
    };
    m.again(inList(msg, true));
    expect(screen.getByRole("textbox", { name: "Another answer" })).toHaveValue("Tall");
    expect(option(/Oslo/)).toHaveAttribute("aria-pressed", "true");
    answer();
    await act(async () => {});
    expect(option(/Oslo/)).toHaveAttribute("aria-pressed", "true");
  });
});
