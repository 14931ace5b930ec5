import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { member } from "../../lib/live/testing";
import { done, mountHuddles } from "../meetings/harness";
import { ME } from "../provider/testing";
import type { HuddleSettings as Settings } from "../types";
import { HuddleSettings } from "./HuddleSettings";
import { diagramCaption, diagramState, serverLabel } from "./logic";

const members = [member({ id: ME, displayName: "Nelka Dev" })];
const ready: Settings = {
  enabled: true,
  serverReady: true,
  reachable: true,
  url: "wss://media.example.com",
  problem: null,
  linkGuests: false,
};

afterEach(() => {
  cleanup();
  done();
});

async function settings(options: {
  role?: string;
  routes?: Record<string, unknown>;
  features?: string[];
  capabilities?: Record<string, unknown>;
}) {
  const m = mountHuddles(<HuddleSettings />, { members, conversations: [], ...options });
  await m.online();
  return m;
}

describe("HuddleSettings", () => {
  it("tells members how things stand and who can change them", async () => {
    const m = await settings({ capabilities: { huddles: false } });
    expect(screen.getByText("Huddles are off")).toBeTruthy();
    expect(screen.getByText("Off. An owner can turn huddles on.")).toBeTruthy();
    expect(screen.getByText("Only workspace owners can change this.")).toBeTruthy();
    expect(m.requests("GET", "/api/workspace/settings/huddles")).toHaveLength(0);
  });

  it("lets an owner turn link guests on and huddles off, reloading the workspace", async () => {
    const m = await settings({
      role: "owner",
      routes: {
        "GET /api/workspace/settings/huddles": ready,
        "PUT /api/workspace/settings/huddles": (body: Partial<Settings>) => ({ ...ready, ...body }),
      },
    });
    expect(screen.getByText("media.example.com")).toBeTruthy();
    expect(screen.getByText("The media server answered just now.")).toBeTruthy();

    const reloads = m.requests("GET", "/api/workspace").length;
    await act(async () =>
      fireEvent.click(
        screen.getByRole("switch", { name: "Let people without an account join through a link" }),
      ),
    );
    expect(
      screen.getByText("People without an account can now ask to join through a huddle's link."),
    ).toBeTruthy();
    await act(async () =>
      fireEvent.click(screen.getByRole("button", { name: "Turn huddles off" })),
    );
    expect(m.requests("PUT", "/api/workspace/settings/huddles").map((r) => r.body)).toEqual([
      { linkGuests: true },
      { enabled: false },
    ]);
    expect(screen.getByText("Huddles are off. Huddles under way have ended.")).toBeTruthy();
    expect(m.requests("GET", "/api/workspace").length).toBe(reloads + 2);
  });

  it("keeps huddles from being turned on without a media server", async () => {
    await settings({
      role: "owner",
      capabilities: { huddles: false },
      routes: {
        "GET /api/workspace/settings/huddles": {
          ...ready,
          enabled: false,
          serverReady: false,
          url: null,
        },
      },
    });
    expect(screen.getAllByText("This server isn't set up for huddles yet.")).toHaveLength(2);
    const on = screen.getByRole("button", { name: "Turn huddles on" }) as HTMLButtonElement;
    expect(on.disabled).toBe(true);
    expect(screen.queryByRole("button", { name: "Check again" })).toBeNull();
  });

  it.each([
    ["without voice", { voice: false }, ["huddle-notes"], /It doesn't pass through Pellmora/],
    ["with voice but neither feature", { voice: true }, [], /Agents aren't in huddles/],
    ["with voice and notes", { voice: true }, ["huddle-notes"], /When someone turns on notes/],
    ["with voice and agents", { voice: true }, ["huddle-agents"], /an agent hears everyone/],
  ])("privacy note %s", async (_, capabilities, features, text) => {
    await settings({ capabilities, features: ["scheduled-huddles", ...features] });
    expect(screen.getByText(text)).toBeTruthy();
  });
});

describe("the diagram", () => {
  it.each<[string, boolean, Settings | null, boolean, string, string]>([
    ["off", false, null, false, "off", "Huddles are off."],
    ["on, nothing loaded", true, null, false, "on", "Huddles are on. Nothing is recorded."],
    [
      "on, with notes",
      true,
      ready,
      true,
      "on",
      "Huddles are on. Nothing is recorded unless someone turns on notes.",
    ],
    [
      "not set up",
      false,
      { ...ready, serverReady: false },
      false,
      "warn",
      "This server isn't set up for huddles yet.",
    ],
    [
      "unreachable",
      true,
      { ...ready, reachable: false },
      false,
      "warn",
      "Huddles are on, but the media server didn't answer.",
    ],
  ])("%s", (_, on, s, notes, state, caption) => {
    expect(diagramState(on, s)).toBe(state);
    expect(diagramCaption(on, s, notes)).toBe(caption);
  });

  it.each([
    ["wss://media.example.com:7880", "media.example.com:7880"],
    ["ws://10.0.0.2", "10.0.0.2"],
    [null, "LiveKit, on this server"],
  ])("names %s as %s", (url, label) => {
    expect(serverLabel(url)).toBe(label);
  });
});
