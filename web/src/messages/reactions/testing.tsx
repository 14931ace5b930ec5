// Test helper: renders inside an open workspace on a fake server and socket, with the toast
// region, so reactions, polls and previews talk to a server the test controls.
import { act, render, type RenderResult } from "@testing-library/react";
import type { ReactElement } from "react";
import type { FakeFetch, FakeRoutes } from "../../lib/api/testing";
import { member } from "../../lib/live/testing";
import { settingsHarness } from "../../settings/harness";

export const rina = member({ id: "m-rina", displayName: "Rina Solberg", handle: "rina" });
export const tomas = member({ id: "m-tomas", displayName: "Tomás Ek", handle: "tomas" });
export const scout = member({ id: "a-scout", kind: "agent", displayName: "Scout" });

export interface Mounted extends RenderResult {
  fetch: FakeFetch;
  /** Renders another element in the same workspace. */
  again: (ui: ReactElement) => void;
}

/** The viewer is "m-me" (Nelka Dev); Rina, Tomás and the agent Scout are members too. */
export async function renderInWorkspace(
  ui: ReactElement,
  { routes = {}, features = [] }: { routes?: FakeRoutes; features?: string[] } = {},
): Promise<Mounted> {
  const { fetch, Wrapper, connect } = settingsHarness({
    features,
    role: "member",
    members: [rina, tomas, scout],
  });
  Object.assign(fetch.routes, routes);
  const result = render(<Wrapper>{ui}</Wrapper>);
  connect();
  // Let the first reads (members, workspace) land.
  for (let i = 0; i < 5; i++) await act(async () => {});
  return { ...result, fetch, again: (next) => result.rerender(<Wrapper>{next}</Wrapper>) };
}
