// A signed-in workspace for the profile page and status tests: settings' fake server with the
// viewer's own record and a PATCH /api/me that answers a `me` the way the server does.
import type { RecordedRequest } from "../lib/api/testing";
import type { Me, Member } from "../lib/api/types";
import { member } from "../lib/live/testing";
import { settingsHarness, type Harness } from "../settings/harness";

export interface PeopleHarness extends Harness {
  /** The bodies PATCH /api/me was sent. */
  patches(): unknown[];
}

export function peopleHarness(
  options: { viewer?: Partial<Member>; role?: string; files?: boolean } = {},
): PeopleHarness {
  const role = options.role ?? "owner";
  const harness = settingsHarness({ role });
  let viewer = member({
    id: "m-me",
    handle: "nelka",
    displayName: "Nelka Dev",
    role,
    ...options.viewer,
  });
  const workspace = {
    id: "w-1",
    name: "Atlas",
    capabilities: { features: [], files: options.files ?? true, mail: false },
  };
  harness.fetch.routes["GET /api/workspace"] = { json: workspace };
  harness.fetch.routes["GET /api/members"] = () => ({ json: [viewer] });
  harness.fetch.routes["PATCH /api/me"] = (req: RecordedRequest) => {
    const body = req.body as Record<string, unknown>;
    const { name, ...rest } = body;
    viewer = { ...viewer, ...rest, ...(typeof name === "string" ? { displayName: name } : {}) };
    const me: Me = {
      user: { id: "u-1", name: viewer.displayName, email: "nelka@example.com" },
      workspace,
      workspaces: [],
      member: viewer,
    };
    return { json: me };
  };
  return {
    ...harness,
    patches: () =>
      harness.fetch.requests
        .filter((r) => r.method === "PATCH" && r.url.endsWith("/api/me"))
        .map((r) => r.body),
  };
}
