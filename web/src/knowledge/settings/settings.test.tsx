import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { RecordedRequest } from "../../lib/api/testing";
import { member } from "../../lib/live/testing";
import { ME, OTHER, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import { KnowledgeSettings } from "./KnowledgeSettings";
import { periodChoices } from "./settings";

const agent = (id: string, fields: Record<string, unknown> = {}) =>
  member({
    id,
    kind: "agent",
    handle: id,
    displayName: id[0]!.toUpperCase() + id.slice(1),
    agent: { ownerMemberId: OTHER.id },
    ...fields,
  });

const AGENTS = [
  agent("scout"),
  agent("ledger", { agent: { ownerMemberId: ME.id } }),
  agent("reporter", { agent: { job: "status_reporter" } }),
  agent("ghost", { hidden: true }),
];

function overviewWith(settings: { reviewDays: number; trustedAgentIds: string[] }) {
  return {
    index: null,
    pages: [],
    proposals: [],
    needsYou: 0,
    dueForYou: 0,
    settings,
  };
}

async function mount(
  role: string | undefined,
  start = { reviewDays: 45, trustedAgentIds: ["scout"] },
) {
  let settings = start;
  return mountInWorkspace(<KnowledgeSettings />, {
    members: [{ ...ME, role }, OTHER, ...AGENTS],
    routes: {
      "GET /api/knowledge": () => ({ json: overviewWith(settings) }),
      "PUT /api/knowledge/settings": (req: RecordedRequest) => {
        settings = { ...settings, ...(req.body as object) };
        return { json: {} };
      },
    },
  });
}

afterEach(restoreFetch);

describe("Knowledge settings", () => {
  it("offers the periods with an unusual current one among them", () => {
    expect(periodChoices(45).map((p) => p.label)).toEqual([
      "After 30 days",
      "After 45 days",
      "After 60 days",
      "After 90 days",
      "After 180 days",
      "After a year",
    ]);
    expect(periodChoices(90).find((p) => p.days === 90)?.detail).toBe("The default");
  });

  it("lets an owner change the period and trust an agent, each sent and then shown", async () => {
    const { fetch } = await mount("owner");
    expect(await screen.findByRole("radio", { name: /After 45 days/ })).toHaveProperty(
      "checked",
      true,
    );
    await act(async () => fireEvent.click(screen.getByRole("radio", { name: /After a year/ })));
    const ledger = screen.getByRole("switch", { name: "Ledger" }) as HTMLInputElement;
    expect(ledger.checked).toBe(false);
    await act(async () => fireEvent.click(ledger));

    expect(fetch.requests.filter((r) => r.method === "PUT").map((r) => r.body)).toEqual([
      { reviewDays: 365 },
      { trustedAgentIds: ["scout", "ledger"] },
    ]);
    expect(fetch.requests.filter((r) => r.url.endsWith("/api/knowledge")).length).toBe(3);
    expect((screen.getByRole("radio", { name: /After a year/ }) as HTMLInputElement).checked).toBe(
      true,
    );
    expect((screen.getByRole("switch", { name: "Ledger" }) as HTMLInputElement).checked).toBe(true);
  });

  it("lists only agents that may be trusted, each with its handle and owner", async () => {
    await mount("owner");
    await screen.findByRole("switch", { name: "Scout" });
    expect(screen.getAllByRole("switch")).toHaveLength(2);
    expect(screen.getByText("@scout · Tomás Ruiz's")).toBeTruthy();
    expect(screen.getByText("@ledger · Nelka Dev's")).toBeTruthy();
    expect(screen.queryByRole("switch", { name: "Reporter" })).toBeNull();
    expect(screen.queryByRole("switch", { name: "Ghost" })).toBeNull();
  });

  it("shows others how things stand without letting them change it", async () => {
    const { fetch } = await mount(undefined);
    expect(screen.getByText("Only workspace owners change these.")).toBeTruthy();
    const scout = (await screen.findByRole("switch", { name: "Scout" })) as HTMLInputElement;
    expect(scout.checked).toBe(true);
    expect(scout.disabled).toBe(true);
    expect(
      (screen.getByRole("radio", { name: /After 30 days/ }) as HTMLInputElement).disabled,
    ).toBe(true);
    expect(fetch.requests.filter((r) => r.method === "PUT")).toHaveLength(0);
  });

  it("says so when there are no agents", async () => {
    await mountInWorkspace(<KnowledgeSettings />, {
      members: [{ ...ME, role: "owner" }],
      routes: {
        "GET /api/knowledge": { json: overviewWith({ reviewDays: 90, trustedAgentIds: [] }) },
      },
    });
    expect(await screen.findByText("No agents yet.")).toBeTruthy();
  });
});
