// Test helper: room controls inside an open workspace on a fake server, with the toast region.
import { act, render, type RenderResult } from "@testing-library/react";
import type { ReactElement } from "react";
import type { FakeFetch, FakeRoutes } from "../lib/api/testing";
import type { Conversation } from "../lib/live";
import { conversation, member } from "../lib/live/testing";
import { settingsHarness } from "../settings/harness";
import { ClipboardProvider } from "../ui";

export const rina = member({ id: "m-rina", displayName: "Rina Solberg", handle: "rina" });
export const tomas = member({ id: "m-tomas", displayName: "Tomás Ek", handle: "tomas" });
export const scout = member({
  id: "a-scout",
  kind: "agent",
  displayName: "Scout",
  handle: "scout",
});

/** #launch, made by the viewer (Nelka, "m-me"), with Rina in it. */
export const launch: Conversation = conversation({
  id: "r-1",
  name: "launch",
  createdBy: "m-me",
  memberIds: ["m-me", "m-rina"],
  pinCount: 2,
});

export interface MountedRoom extends RenderResult {
  fetch: FakeFetch;
  /** Requests since the workspace's first reads, as "METHOD /path" (the store's own re-reads of the public listing left out). */
  asked(): string[];
}

export async function renderRoom(
  ui: ReactElement,
  {
    role = "member",
    features = ["room-archive"],
    conversations = [launch],
    routes = {},
    copy = async () => true,
  }: {
    role?: string;
    features?: string[];
    conversations?: Conversation[];
    routes?: FakeRoutes;
    copy?: (text: string) => Promise<boolean>;
  } = {},
): Promise<MountedRoom> {
  const { fetch, Wrapper, connect } = settingsHarness({
    role,
    features,
    members: [rina, tomas, scout],
  });
  Object.assign(fetch.routes, { "GET /api/conversations": { json: conversations } }, routes);
  const result = render(
    <ClipboardProvider copy={copy}>
      <Wrapper>{ui}</Wrapper>
    </ClipboardProvider>,
  );
  connect();
  for (let i = 0; i < 5; i++) await act(async () => {});
  const first = fetch.requests.length;
  return {
    ...result,
    fetch,
    asked: () =>
      fetch.requests
        .slice(first)
        .map((r) => `${r.method} ${new URL(r.url).pathname}`)
        .filter((r) => r !== "GET /api/rooms/browse"),
  };
}
