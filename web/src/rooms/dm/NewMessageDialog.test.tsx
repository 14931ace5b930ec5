import { act, fireEvent, screen } from "@testing-library/react";
import type { Conversation } from "../../lib/live";
import { conversation } from "../../lib/live/testing";
import { onBus } from "../../shell/bus";
import { clearRelayCache } from "../../relays";
import { NewMessageDialog } from "./NewMessageDialog";
import { asked, renderDms } from "./testing";

let stops: (() => void)[] = [];
afterEach(() => {
  stops.forEach((stop) => stop());
  stops = [];
  clearRelayCache();
});

const dmWithRina = conversation({ id: "d-rina", kind: "dm", memberIds: ["m-me", "m-rina"] });

async function mount(features: string[] = ["notes", "relay-dms"], held: Conversation[] = []) {
  const opened: unknown[] = [];
  const closed: number[] = [];
  stops.push(onBus("pellmora:open-conversation", (detail) => opened.push(detail)));
  const mounted = await renderDms(<NewMessageDialog onClose={() => closed.push(1)} />, {
    features,
    conversations: [dmWithRina, ...held],
    routes: {
      "GET /api/relays": {
        json: [
          { id: "rl-1", name: "Deploys", handle: "deploys", takesDms: true },
          { id: "rl-2", name: "Muted", handle: "muted", takesDms: false },
        ],
      },
      "POST /api/dms": { json: conversation({ id: "d-new", kind: "dm" }) },
      "POST /api/me/notes": { json: conversation({ id: "d-notes", kind: "dm", purpose: "notes" }) },
      "POST /api/relays/rl-1/dm": { json: conversation({ id: "d-relay", kind: "dm" }) },
    },
  });
  await act(async () => {});
  return { ...mounted, opened, closed, input: screen.getByRole("combobox") };
}

const rows = () =>
  screen.getAllByRole("option").map((o) => o.querySelector(".pm-new-message__name")!.textContent);
const start = () => screen.getByRole("button", { name: /^(Start|Message|Open conversation)/ });

describe("new message", () => {
  it("lists you, recent people, everyone and relays that take messages", async () => {
    const { input } = await mount();
    expect(input).toHaveFocus();
    expect(input).toHaveAttribute("placeholder", "Search people by name or @handle");
    expect(rows()).toEqual([
      "Nelka Dev (you)",
      "Rina Solberg",
      "Ada Lovelace",
      "Tomás Ek",
      "Deploys relay",
    ]);
    expect(screen.getByText("Recent")).toBeVisible();
    expect(screen.getByText("Everyone")).toBeVisible();
    expect(screen.getByText("Drafts, links, to-dos: only you can see it")).toBeVisible();
    expect(screen.getByText("Pick a few people for a group.")).toBeVisible();
    expect(start()).toHaveTextContent("Start");
    expect(start()).toBeDisabled();
  });

  it("picks with the keyboard and starts with Enter once the query is empty", async () => {
    const { fetch, input, opened, closed } = await mount();
    fireEvent.change(input, { target: { value: "@TOM" } });
    expect(rows()).toEqual(["Tomás Ek"]);
    fireEvent.keyDown(input, { key: "Enter" });
    // Chosen: the query clears and the chip shows.
    expect(input).toHaveValue("");
    expect(input).toHaveAttribute("placeholder", "Add someone else");
    expect(screen.getByRole("button", { name: "Remove Tomás Ek" })).toBeVisible();
    expect(start()).toHaveTextContent("Message Tomás");

    fireEvent.keyDown(input, { key: "ArrowDown" });
    fireEvent.keyDown(input, { key: "ArrowDown" });
    fireEvent.change(input, { target: { value: "a" } });
    fireEvent.keyDown(input, { key: "ArrowDown" });
    // "a" lists you, then Ada, Rina and Tomás by name: the cursor is on Ada.
    expect(rows()[1]).toBe("Ada Lovelace");
    fireEvent.keyDown(input, { key: "Enter" });
    expect(start()).toHaveTextContent("Start a group of 3");
    expect(
      screen.getByText("A group conversation. You can bring agents in once it's started."),
    ).toBeVisible();

    // Backspace in an empty query drops the last one chosen.
    fireEvent.keyDown(input, { key: "Backspace" });
    expect(start()).toHaveTextContent("Message Tomás");
    fireEvent.keyDown(input, { key: "Enter" });
    await act(async () => {});
    expect(asked(fetch)).toEqual([{ call: "POST /api/dms", body: { memberIds: ["m-tomas"] } }]);
    expect(opened).toEqual([{ id: "d-new" }]);
    expect(closed).toEqual([1]);
  });

  it("reads “Open conversation” for a direct message that exists, and Ctrl+Enter starts", async () => {
    const { fetch, input } = await mount();
    fireEvent.change(input, { target: { value: "rina" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(start()).toHaveTextContent("Open conversation");
    fireEvent.change(input, { target: { value: "zz" } });
    expect(screen.getByText("Nobody called “zz” here.")).toBeVisible();
    fireEvent.keyDown(input, { key: "Enter", ctrlKey: true });
    await act(async () => {});
    expect(asked(fetch)).toEqual([{ call: "POST /api/dms", body: { memberIds: ["m-rina"] } }]);
  });

  it("opens the notes conversation when only you are chosen", async () => {
    const { fetch, opened } = await mount();
    fireEvent.click(screen.getByText("Nelka Dev (you)"));
    expect(start()).toHaveTextContent("Message yourself");
    fireEvent.click(start());
    await act(async () => {});
    expect(asked(fetch)).toEqual([{ call: "POST /api/me/notes", body: {} }]);
    expect(opened).toEqual([{ id: "d-notes" }]);
  });

  it("opens a relay's conversation at once", async () => {
    const { fetch, input, opened } = await mount();
    fireEvent.change(input, { target: { value: "deploy" } });
    fireEvent.keyDown(input, { key: "Enter" });
    await act(async () => {});
    expect(asked(fetch)).toEqual([{ call: "POST /api/relays/rl-1/dm", body: {} }]);
    expect(opened).toEqual([{ id: "d-relay" }]);
  });

  it("opens the conversation it already has with a relay without asking the server", async () => {
    const held = conversation({
      id: "d-held",
      kind: "dm",
      purpose: "relay_dm",
      memberIds: ["m-me"],
      relay: { id: "rl-1", name: "Deploys" },
    });
    const { fetch, input, opened, closed } = await mount(undefined, [held]);
    fireEvent.change(input, { target: { value: "deploy" } });
    fireEvent.keyDown(input, { key: "Enter" });
    await act(async () => {});
    expect(asked(fetch)).toEqual([]);
    expect(opened).toEqual([{ id: "d-held" }]);
    expect(closed).toEqual([1]);
  });

  it("leaves out your own row and relays without their features", async () => {
    const { fetch } = await mount([]);
    expect(rows()).toEqual(["Rina Solberg", "Ada Lovelace", "Tomás Ek"]);
    expect(fetch.requests.some((r) => r.url.endsWith("/api/relays"))).toBe(false);
  });
});
