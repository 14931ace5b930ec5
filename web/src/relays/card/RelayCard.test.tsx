import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createApi } from "../../lib/api/client";
import type { FakeRoutes, RecordedRequest } from "../../lib/api/testing";
import { conversation } from "../../lib/live/testing";
import {
  ME,
  OTHER,
  SERVER,
  mountInWorkspace,
  restoreFetch,
} from "../../messages/actions/testWorkspace";
import { createRelaysClient } from "../client";
import { clearRelayCache } from "../index";
import { makeRelay } from "../testing";
import type { IssuedSecret, Relay } from "../types";
import { RelayCard } from "./RelayCard";

afterEach(() => {
  restoreFetch();
  // The list of relays people can message is held a minute: each test reads its own.
  clearRelayCache();
});

const BOT = "/api/workspace/bots/bot-1";
const FEATURES = ["relays", "relay-dms", "message-actions"];
const ENG = conversation({ id: "r-eng", name: "eng", memberIds: [ME.id] });
const OPS = conversation({ id: "r-ops", name: "ops", memberIds: [ME.id] });

interface Setup {
  relay?: Partial<Relay>;
  owner?: boolean;
  routes?: FakeRoutes;
  full?: boolean;
}

async function mount(o: Setup = {}) {
  const relay = makeRelay({ createdBy: ME.id, rooms: [{ id: "r-eng", name: "eng" }], ...o.relay });
  const onChanged = vi.fn<(r: Relay | null) => void>();
  const onSecret = vi.fn<(s: IssuedSecret) => void>();
  const api = createRelaysClient(createApi(SERVER, "tok", "w-1"));
  const mounted = await mountInWorkspace(
    <RelayCard
      relay={relay}
      api={api}
      full={o.full ?? true}
      viewer={{ memberId: ME.id, owner: o.owner ?? false }}
      onChanged={onChanged}
      onSecret={onSecret}
      secret={null}
      onSecretDone={() => {}}
    />,
    {
      features: FEATURES,
      members: [{ ...ME, role: o.owner ? "owner" : "member" }, OTHER],
      conversations: [ENG, OPS],
      routes: { "GET /api/relays": { json: [] }, ...o.routes },
    },
  );
  return { ...mounted, relay, onChanged, onSecret };
}

const toast = () => document.querySelector(".pm-toast");

const sent = (requests: RecordedRequest[], method: string) =>
  requests.filter((r) => r.method === method && r.url.includes("/api/workspace/bots"));

describe("relay card", () => {
  it("refuses to take away the last permission, and asks nothing of the server", async () => {
    const { fetch, onChanged } = await mount({ relay: { permissions: ["post"] } });
    await act(async () => fireEvent.click(screen.getByRole("switch", { name: "Post" })));
    expect(toast()).toHaveTextContent("Give it at least one permission, or turn it off.");
    expect(toast()).toHaveClass("pm-toast--danger");
    expect(sent(fetch.requests, "PATCH")).toEqual([]);
    expect(onChanged).not.toHaveBeenCalled();
  });

  it("changes a permission and hands on the server's relay", async () => {
    const answer = makeRelay({ permissions: ["post", "read"] });
    const { fetch, onChanged } = await mount({
      routes: { [`PATCH ${BOT}?understands=message-actions`]: { json: answer } },
    });
    await act(async () => fireEvent.click(screen.getByRole("switch", { name: "Read" })));
    expect(sent(fetch.requests, "PATCH")[0]!.body).toEqual({ permissions: ["post", "read"] });
    expect(onChanged).toHaveBeenCalledWith(answer);
  });

  it("shows the server's message when a change fails, and keeps the relay", async () => {
    const { onChanged } = await mount({
      routes: {
        [`PATCH ${BOT}?understands=message-actions`]: {
          status: 403,
          json: { error: "Only its maker or an owner can change it." },
        },
      },
    });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Turn off" })));
    expect(toast()).toHaveTextContent("Only its maker or an owner can change it.");
    expect(toast()).toHaveClass("pm-toast--danger");
    expect(onChanged).not.toHaveBeenCalled();
  });

  it("offers an installed relay only what it has and asks, and allows its new asks", async () => {
    const answer = makeRelay({ permissions: ["post", "read", "message-actions"] });
    const { fetch, onChanged } = await mount({
      owner: true,
      relay: {
        permissions: ["post"],
        source: { workspaceName: "Birch Studio", wants: ["read", "message-actions"] },
      },
      routes: { [`PATCH ${BOT}?understands=message-actions`]: { json: answer } },
    });
    const card = screen.getByRole("article", { name: "CI" });
    expect(within(card).getAllByRole("switch")).toHaveLength(3);
    expect(within(card).queryByRole("switch", { name: "People" })).toBeNull();
    expect(card).toHaveTextContent(
      "CI now also asks to: read, message actions. With message actions, a message someone picks from its menu entries is sent to Birch Studio's relay, even without Read.",
    );
    expect(within(card).getByText("from Birch Studio")).toBeInTheDocument();
    expect(within(card).getByRole("button", { name: "Remove" })).toBeInTheDocument();
    expect(within(card).queryByRole("region", { name: "Token" })).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Allow" })));
    expect(sent(fetch.requests, "PATCH")[0]!.body).toEqual({
      permissions: ["post", "read", "message-actions"],
    });
    expect(onChanged).toHaveBeenCalledWith(answer);
    expect(toast()).toHaveTextContent("Allowed");
  });

  it("deletes after the confirmation naming the other workspaces", async () => {
    const { fetch, onChanged } = await mount({
      relay: { installs: 2 },
      routes: { [`DELETE ${BOT}`]: { json: {} } },
    });
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    expect(sent(fetch.requests, "DELETE")).toEqual([]);
    await act(async () =>
      fireEvent.click(
        screen.getByRole("button", { name: "Delete, here and in 2 other workspaces" }),
      ),
    );
    expect(sent(fetch.requests, "DELETE")).toHaveLength(1);
    expect(onChanged).toHaveBeenCalledWith(null);
    expect(toast()).toHaveTextContent("Deleted CI");
  });

  it("hands a new token to the page, never to a toast", async () => {
    const answer = makeRelay({ token: { hint: "x9Qz", createdAt: new Date().toISOString() } });
    const { onSecret, onChanged } = await mount({
      routes: { [`POST ${BOT}/token`]: { json: { bot: answer, secret: "rly_supersecretvalue" } } },
    });
    const token = screen.getByRole("region", { name: "Token" });
    expect(token).toHaveTextContent("No token yet.");
    fireEvent.click(within(token).getByRole("button", { name: "Make token" }));
    await act(async () =>
      fireEvent.click(within(token).getByRole("button", { name: "Make token" })),
    );
    expect(onChanged).toHaveBeenCalledWith(answer);
    expect(onSecret).toHaveBeenCalledWith({
      botId: "bot-1",
      kind: "token",
      secret: "rly_supersecretvalue",
    });
    expect(document.body).not.toHaveTextContent("supersecret");
  });

  it.each([
    ["a member", false, ["#ops"]],
    ["an owner", true, ["#ops", "#random"]],
  ])("offers %s looking at another's relay the rooms to add", async (_who, owner, offered) => {
    await mount({
      relay: { createdBy: OTHER.id },
      owner,
      routes: { "GET /api/rooms/browse": { json: [{ id: "r-random", name: "random" }] } },
    });
    fireEvent.click(screen.getByRole("button", { name: "Add to a room…" }));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual(offered);
  });

  it("saves a new command, and only once its name is filled", async () => {
    const { fetch } = await mount({
      relay: { permissions: ["post", "commands"], eventUrl: "https://ci.example.com/hook" },
      routes: { [`PUT ${BOT}/commands`]: (req) => ({ json: makeRelay(req.body as object) }) },
    });
    const section = screen.getByRole("region", { name: "Commands" });
    const save = within(section).getByRole("button", { name: "Save commands" });
    expect(save).toBeDisabled();
    fireEvent.click(within(section).getByRole("button", { name: "Add a command" }));
    expect(save).toBeDisabled();
    fireEvent.change(within(section).getByRole("textbox", { name: "Command name" }), {
      target: { value: "Deploy Now" },
    });
    fireEvent.change(within(section).getByRole("textbox", { name: "What it takes" }), {
      target: { value: "[branch]" },
    });
    expect(within(section).getByRole("textbox", { name: "Command name" })).toHaveValue("deploynow");
    await act(async () => fireEvent.click(save));
    expect(sent(fetch.requests, "PUT")[0]!.body).toEqual({
      commands: [{ name: "deploynow", usage: "[branch]", description: "" }],
    });
    expect(toast()).toHaveTextContent("Commands saved");
  });

  it("offers no sixth message action", async () => {
    const five = Array.from({ length: 5 }, (_, i) => ({ id: `a${i}`, label: `Action ${i}` }));
    await mount({ relay: { permissions: ["post", "message-actions"], messageActions: five } });
    const section = screen.getByRole("region", { name: "Message actions" });
    expect(within(section).getByRole("button", { name: "Add an action" })).toBeDisabled();
    expect(within(section).getAllByRole("textbox", { name: "Action id" })).toHaveLength(5);
  });

  it("saves the webhook's kinds in the table's order, and hands on the new signing secret", async () => {
    const answer = makeRelay({ eventUrl: "https://ci.example.com/hook", signing: true });
    const { fetch, onSecret } = await mount({
      relay: { permissions: ["post"], events: [] },
      routes: { [`PUT ${BOT}/events`]: { json: { bot: answer, secret: "whsec_once" } } },
    });
    const section = screen.getByRole("region", { name: "Webhook" });
    const save = within(section).getByRole("button", { name: "Save" });
    const kind = (name: string) =>
      within(section).getByRole("checkbox", { name: new RegExp(name) });
    expect(kind("Every message")).toBeDisabled();
    expect(section).toHaveTextContent("Needs the Read permission");
    expect(save).toBeDisabled();
    fireEvent.change(within(section).getByRole("textbox"), { target: { value: "ftp://x" } });
    expect(section).toHaveTextContent("Starts with https://");
    fireEvent.click(kind("Reactions"));
    fireEvent.click(kind("Direct messages"));
    expect(save).toBeDisabled();
    fireEvent.change(within(section).getByRole("textbox"), {
      target: { value: "https://ci.example.com/hook" },
    });
    await act(async () => fireEvent.click(save));
    expect(sent(fetch.requests, "PUT")[0]!.body).toEqual({
      eventUrl: "https://ci.example.com/hook",
      events: ["dm", "reaction"],
    });
    expect(onSecret).toHaveBeenCalledWith({
      botId: "bot-1",
      kind: "signing",
      secret: "whsec_once",
    });
    expect(toast()).toHaveTextContent("Saved");
    expect(toast()).not.toHaveTextContent("whsec_once");
  });

  it("without full mode only posts: incoming webhooks with a form, and the address handed on", async () => {
    const hook = {
      id: "wh-1",
      name: "Grafana alerts",
      roomId: "r-eng",
      hint: "9fQe",
      lastUsedAt: null,
    };
    const answer = makeRelay({ rooms: [{ id: "r-eng", name: "eng" }], webhooks: [hook] });
    const address = `${SERVER}/api/relay-hooks/wh-1/s3cret`;
    const { fetch, onSecret } = await mount({
      full: false,
      routes: { [`POST ${BOT}/webhooks`]: { json: { bot: answer, url: address } } },
    });
    const card = screen.getByRole("article", { name: "CI" });
    for (const gone of ["What it may do", "Webhook", "Commands", "Message actions", "Sharing"]) {
      expect(within(card).queryByRole("region", { name: gone })).toBeNull();
    }
    expect(card).not.toHaveTextContent("@ci");
    const hooks = within(card).getByRole("region", { name: "Incoming webhooks" });
    const make = within(hooks).getByRole("button", { name: "Make webhook" });
    fireEvent.change(within(hooks).getByRole("textbox", { name: "Webhook name" }), {
      target: { value: "Grafana alerts" },
    });
    expect(make).toBeDisabled();
    fireEvent.click(within(hooks).getByRole("button", { name: "Into room…" }));
    await act(async () => fireEvent.click(screen.getByRole("option", { name: "#eng" })));
    await act(async () => fireEvent.click(make));
    expect(sent(fetch.requests, "POST")[0]!.body).toEqual({
      roomId: "r-eng",
      name: "Grafana alerts",
    });
    expect(onSecret).toHaveBeenCalledWith({ botId: "bot-1", kind: "webhook", secret: address });
    expect(document.body).not.toHaveTextContent("s3cret");
  });

  it("messages a relay that takes direct messages through its conversation", async () => {
    const opened: unknown[] = [];
    const listen = (e: Event) => opened.push((e as CustomEvent).detail);
    window.addEventListener("pellmora:open-conversation", listen);
    try {
      await mount({
        routes: {
          "GET /api/relays": { json: [{ id: "bot-1", name: "CI", takesDms: true }] },
          "POST /api/relays/bot-1/dm": {
            json: conversation({
              id: "dm-ci",
              kind: "dm",
              purpose: "relay_dm",
              memberIds: [ME.id],
            }),
          },
        },
      });
      const message = await screen.findByRole("button", { name: "Message" });
      await act(async () => fireEvent.click(message));
      expect(opened).toEqual([{ id: "dm-ci" }]);
    } finally {
      window.removeEventListener("pellmora:open-conversation", listen);
    }
  });
});
