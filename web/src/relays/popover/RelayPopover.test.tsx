import { act, fireEvent, render, screen } from "@testing-library/react";
import { member } from "../../lib/live/testing";
import { settingsHarness } from "../../settings/harness";
import { onBus } from "../../shell/bus";
import { clearRelayCache } from "..";
import { RelayPopover, RelayPopoverHost } from "./host";

// The card is its own chunk; fetched once here so a busy machine doesn't outwait the queries.
beforeAll(async () => {
  await RelayPopover.preload();
});

const rina = member({ id: "m-rina", displayName: "Rina Solberg", handle: "rina" });
const RELAYS = [
  {
    id: "rl-1",
    name: "Deploys",
    handle: "deploys",
    kind: "custom",
    description: "Ships main",
    takesDms: true,
    createdBy: "m-rina",
  },
  {
    id: "rl-2",
    name: "GitHub",
    handle: "github",
    kind: "github",
    takesDms: false,
    createdBy: "m-me",
  },
];

/** Names in messages: two listed relays and one the list doesn't have. */
const NAMES = [
  ["rl-1", "Deploys"],
  ["rl-2", "GitHub"],
  ["rl-gone", "Gone"],
];

let stops: (() => void)[] = [];
afterEach(() => {
  stops.forEach((stop) => stop());
  stops = [];
  clearRelayCache();
});

async function mount(routes: Record<string, unknown> = {}) {
  const harness = settingsHarness({ features: ["relay-dms"], role: "member", members: [rina] });
  Object.assign(harness.fetch.routes, {
    "GET /api/relays": { json: RELAYS },
    "POST /api/relays/rl-1/dm": {
      json: {
        id: "d-relay",
        kind: "dm",
        purpose: "relay_dm",
        memberIds: ["m-me"],
        relay: { id: "rl-1", name: "Deploys" },
      },
    },
    ...routes,
  });
  const opened: unknown[] = [];
  stops.push(onBus("pellmora:open-conversation", (detail) => opened.push(detail)));
  render(
    <harness.Wrapper>
      {NAMES.map(([id, text]) => (
        <button key={id} type="button" data-relay-id={id}>
          {text}
        </button>
      ))}
      <p>Elsewhere</p>
      <RelayPopoverHost />
    </harness.Wrapper>,
  );
  harness.connect();
  for (let i = 0; i < 5; i++) await act(async () => {});
  return { fetch: harness.fetch, opened };
}

const name = (text: string) => screen.getByRole("button", { name: text });
const card = () => screen.queryByRole("dialog");
async function click(el: Element) {
  fireEvent.pointerDown(el);
  fireEvent.click(el);
  for (let i = 0; i < 3; i++) await act(async () => {});
}

describe("a relay's pop-over", () => {
  it("shows the relay from its name and messages it", async () => {
    const { fetch, opened } = await mount();
    await click(name("Deploys"));
    const shown = await screen.findByRole("dialog", { name: "Deploys, relay" });
    expect(shown).toHaveTextContent("@deploys");
    expect(shown).toHaveTextContent("Ships main");
    expect(shown).toHaveTextContent("Made by Rina Solberg.");
    expect(shown.style.width).toBe("288px");
    fireEvent.click(screen.getByRole("button", { name: "Message" }));
    for (let i = 0; i < 3; i++) await act(async () => {});
    expect(fetch.requests.filter((r) => r.method === "POST").map((r) => r.url)).toEqual([
      "https://team.example.com/api/relays/rl-1/dm",
    ]);
    expect(opened).toEqual([{ id: "d-relay" }]);
    expect(card()).toBeNull();
  });

  it("has no Message for a relay that doesn't take direct messages", async () => {
    await mount();
    await click(name("GitHub"));
    const shown = await screen.findByRole("dialog", { name: "GitHub, relay" });
    expect(shown).toHaveTextContent("The workspace's GitHub relay.");
    expect(screen.queryByRole("button", { name: "Message" })).toBeNull();
  });

  it("closes on a second click of its element, Escape, or a press outside", async () => {
    await mount();
    const anchor = name("Deploys");
    await click(anchor);
    await screen.findByRole("dialog");
    await click(anchor);
    expect(card()).toBeNull();

    await click(anchor);
    await screen.findByRole("dialog");
    fireEvent.keyDown(window, { key: "Escape" });
    await act(async () => {});
    expect(card()).toBeNull();
    expect(document.activeElement).toBe(anchor);

    await click(anchor);
    await screen.findByRole("dialog");
    fireEvent.pointerDown(screen.getByText("Elsewhere"));
    await act(async () => {});
    expect(card()).toBeNull();
  });

  it("moves to another relay's element in one click", async () => {
    await mount();
    await click(name("Deploys"));
    await screen.findByRole("dialog", { name: "Deploys, relay" });
    await click(name("GitHub"));
    expect(await screen.findByRole("dialog", { name: "GitHub, relay" })).toBeInTheDocument();
    expect(screen.getAllByRole("dialog")).toHaveLength(1);
  });

  it("shows nothing for a relay the list doesn't have", async () => {
    await mount();
    await click(name("Gone"));
    expect(card()).toBeNull();
  });

  it("says why when the conversation can't be opened, and stays open", async () => {
    const { opened } = await mount({
      "POST /api/relays/rl-1/dm": {
        status: 403,
        json: { error: "Deploys doesn't take direct messages." },
      },
    });
    await click(name("Deploys"));
    await screen.findByRole("dialog");
    fireEvent.click(screen.getByRole("button", { name: "Message" }));
    expect(await screen.findByText("Deploys doesn't take direct messages.")).toBeInTheDocument();
    expect(card()).not.toBeNull();
    expect(opened).toEqual([]);
  });
});
