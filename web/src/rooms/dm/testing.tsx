// Test helper: the direct-message area inside an open workspace on a fake server, with the
// viewer Nelka, the people Rina, Tomás and Ada, and the agents Scout (Nelka's) and Nova.
import { act, render } from "@testing-library/react";
import type { ReactElement } from "react";
import type { FakeRoutes } from "../../lib/api/testing";
import type { Conversation } from "../../lib/live";
import { member } from "../../lib/live/testing";
import { settingsHarness } from "../../settings/harness";

export const rina = member({ id: "m-rina", displayName: "Rina Solberg", handle: "rina" });
export const tomas = member({ id: "m-tomas", displayName: "Tomás Ek", handle: "tomas" });
export const ada = member({ id: "m-ada", displayName: "Ada Lovelace", handle: "ada" });
export const scout = member({
  id: "a-scout",
  kind: "agent",
  displayName: "Scout",
  handle: "scout",
  agent: { ownerMemberId: "m-me", shareMode: "everyone", gatewayId: "g-1" },
});
export const nova = member({
  id: "a-nova",
  kind: "agent",
  displayName: "Nova",
  handle: "nova",
  agent: { ownerMemberId: "m-rina", shareMode: "everyone", requireApproval: true },
});

export async function renderDms(
  ui: ReactElement,
  options: { conversations?: Conversation[]; routes?: FakeRoutes; features?: string[] } = {},
) {
  const harness = settingsHarness({
    features: options.features ?? [],
    role: "member",
    members: [rina, tomas, ada, scout, nova],
    gateways: [{ id: "g-1", name: "Nelka's MacBook Pro", ownerMemberId: "m-me", online: true }],
  });
  Object.assign(harness.fetch.routes, {
    "GET /api/conversations": { json: options.conversations ?? [] },
    ...options.routes,
  });
  const result = render(<harness.Wrapper>{ui}</harness.Wrapper>);
  harness.connect();
  for (let i = 0; i < 5; i++) await act(async () => {});
  return { ...result, fetch: harness.fetch };
}

/** What the fake server was asked, other than the workspace's first reads. */
export function asked(fetch: { requests: { method: string; url: string; body: unknown }[] }) {
  return fetch.requests
    .filter((r) => r.method !== "GET")
    .map((r) => ({ call: `${r.method} ${new URL(r.url).pathname}`, body: r.body }));
}
