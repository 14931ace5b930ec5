import { fireEvent, screen, waitFor } from "@testing-library/react";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import { AuditPage } from "./AuditPage";
import type { AuditEvent } from "./trail";

afterEach(restoreFetch);

const START = Date.parse("2026-03-10T12:00:00.000Z");

function events(n: number, from = 0): AuditEvent[] {
  return Array.from({ length: n }, (_, i) => ({
    id: `e${from + i}`,
    at: new Date(START - (from + i) * 60_000).toISOString(),
    action: "run.approved",
    actorKind: "person",
    actorId: OTHER.id,
    agentId: null,
    requesterId: null,
  }));
}

describe("the audit trail", () => {
  it("asks for older events just after the last one's time, and stops when none are new", async () => {
    const first = events(50);
    const all = [...first, ...events(1, 50)];
    const after = (e: AuditEvent) =>
      encodeURIComponent(new Date(Date.parse(e.at) + 1).toISOString());
    const { fetch } = await mountInWorkspace(<AuditPage />, {
      members: [{ ...ME, role: "member" }, OTHER],
      routes: {
        "GET /api/audit?limit=50": { json: { events: first } },
        // Full, with one new event: "Older" stays.
        [`GET /api/audit?before=${after(all[49]!)}&limit=50`]: {
          json: { events: all.slice(1) },
        },
        // Full, but nothing new: "Older" goes.
        [`GET /api/audit?before=${after(all[50]!)}&limit=50`]: {
          json: { events: all.slice(1) },
        },
      },
    });
    await waitFor(() => expect(screen.getAllByText(/approved a run/)).toHaveLength(50));
    expect(screen.getByText(/^What you did, your requests/)).toBeInTheDocument();
    expect(screen.queryByRole("switch")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Older" }));
    await waitFor(() => expect(screen.getAllByText(/approved a run/)).toHaveLength(51));
    expect(screen.getByRole("button", { name: "Older" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Older" }));
    await waitFor(() => expect(screen.queryByRole("button", { name: "Older" })).toBeNull());
    expect(screen.getAllByText(/approved a run/)).toHaveLength(51);
    expect(fetch.requests.filter((r) => r.url.includes("/api/audit"))).toHaveLength(3);
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
