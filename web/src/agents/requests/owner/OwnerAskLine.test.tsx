import { act, fireEvent, screen } from "@testing-library/react";
import { member } from "../../../lib/live/testing";
import type { MessageRecord } from "../../../messages/types";
import { renderInWorkspace, viewer } from "../../../messages/row/testing";
import { OwnerAskLine } from "./OwnerAskLine";
import { OwnerAsksProvider } from "./OwnerAsksProvider";
import { resetOwnerAskStoresForTests } from "./store";

// Each test loads a workspace on a fake server: slow on a busy machine.
vi.setConfig({ testTimeout: 15_000, hookTimeout: 15_000 });

const MEMBERS = [
  viewer,
  member({ id: "m-mira", displayName: "Mira Okafor", handle: "mira" }),
  member({ id: "m-scout", kind: "agent", displayName: "Scout", handle: "scout" }),
];

const line = (system: Record<string, unknown>): MessageRecord => ({
  id: "msg-1",
  roomId: "r-1",
  parentId: null,
  kind: "system",
  authorMemberId: "m-scout",
  body: "Scout asked Mira",
  createdAt: new Date(2026, 9, 14, 9).toISOString(),
  system: {
    event: "owner_ask",
    id: "oa-1",
    kind: "question",
    agentId: "m-scout",
    requesterId: "m-me",
    targetId: "m-mira",
    status: "open",
    summary: "which branch is staging",
    outcome: "",
    ...system,
  },
});

let mounted: ReturnType<typeof renderInWorkspace> | null = null;

async function show(
  system: Record<string, unknown>,
  reply: unknown = {},
  features: string[] = ["owner-access"],
) {
  mounted = renderInWorkspace(
    <OwnerAsksProvider>
      <div data-testid="line">
        <OwnerAskLine message={line(system)} />
      </div>
    </OwnerAsksProvider>,
    {
      members: MEMBERS,
      features,
      routes: {
        "GET /api/owner-asks": {
          json: {
            asks: [
              {
                id: "oa-1",
                kind: "question",
                agentId: "m-scout",
                requesterId: "m-me",
                targetId: "m-mira",
                status: system.status ?? "open",
                question: "Mira, which branch is staging on right now?",
              },
            ],
          },
        },
        "POST /api/owner-asks/oa-1/confirm": { json: reply },
        "POST /api/owner-asks/oa-1/cancel": { json: reply },
      },
    },
  );
  return screen.findByTestId("line");
}

const posts = () =>
  mounted!.fetch.requests
    .filter((r) => r.method === "POST")
    .map((r) => [new URL(r.url).pathname, r.body]);

afterEach(() => {
  mounted?.fetch.restore();
  mounted?.unmount();
  mounted = null;
  resetOwnerAskStoresForTests();
});

it("asks the requester to confirm a question with the store's full text, then shows the answer", async () => {
  await show(
    { status: "pending_confirm" },
    {
      id: "oa-1",
      kind: "question",
      agentId: "m-scout",
      requesterId: "m-me",
      targetId: "m-mira",
      status: "open",
    },
  );
  expect(await screen.findByText("Mira, which branch is staging on right now?")).toBeVisible();
  expect(screen.getByRole("group", { name: "Scout wants to ask Mira" })).toBeVisible();
  await act(async () => fireEvent.click(screen.getByRole("button", { name: "Send to Mira" })));
  expect(posts()).toEqual([["/api/owner-asks/oa-1/confirm", { send: true }]]);
  expect(await screen.findByText("Sent to Mira")).toBeVisible();
  expect(screen.getByTestId("line")).toHaveTextContent(
    "Waiting for Mira's answer · which branch is staging",
  );
});

it("sends “Don't send” as confirm false", async () => {
  await show(
    { status: "pending_confirm" },
    { id: "oa-1", status: "cancelled", outcome: "Not sent" },
  );
  await screen.findByText("Mira, which branch is staging on right now?");
  await act(async () => fireEvent.click(screen.getByRole("button", { name: "Don't send" })));
  expect(posts()).toEqual([["/api/owner-asks/oa-1/confirm", { send: false }]]);
  expect(await screen.findAllByText("Not sent")).not.toHaveLength(0);
});

it.each<[string, Record<string, unknown>, string, boolean]>([
  [
    "open, for the requester",
    { status: "open" },
    "Waiting for Mira's answer · which branch is staging",
    true,
  ],
  [
    "open, asked of the owner",
    { status: "open", kind: "owner" },
    "Waiting for Mira · which branch is staging",
    true,
  ],
  [
    "pending, for someone else",
    { status: "pending_confirm", requesterId: "m-mira" },
    "Waiting for Mira's answer · which branch is staging",
    false,
  ],
  [
    "answered",
    { status: "answered", outcome: "Mira answered · 9:05 AM" },
    "Mira answered · 9:05 AM",
    false,
  ],
  ["declined without an outcome", { status: "declined" }, "Settled", false],
])("reads %s", async (_, system, text, cancel) => {
  const el = await show(system);
  expect(el).toHaveTextContent(text);
  expect(!!screen.queryByRole("button", { name: "Cancel" })).toBe(cancel);
});

it("lets the requester cancel while it waits", async () => {
  await show({ status: "open" }, { id: "oa-1", status: "cancelled", outcome: "Cancelled" });
  await act(async () => fireEvent.click(screen.getByRole("button", { name: "Cancel" })));
  expect(posts()).toEqual([["/api/owner-asks/oa-1/cancel", undefined]]);
  expect(await screen.findAllByText("Cancelled")).not.toHaveLength(0);
});

it("has no store without the feature: nothing is listed, and the line falls back to the summary", async () => {
  await show({ status: "pending_confirm" }, {}, []);
  expect(screen.getByRole("group", { name: "Scout wants to ask Mira" })).toHaveTextContent(
    "which branch is staging",
  );
  expect(mounted!.fetch.requests.some((r) => r.url.includes("/api/owner-asks"))).toBe(false);
});
