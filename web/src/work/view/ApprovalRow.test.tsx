import { act, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Approval } from "../../lib/live";
import {
  AGENT,
  ME,
  OTHER,
  mountInWorkspace,
  restoreFetch,
} from "../../messages/actions/testWorkspace";
import { ApprovalRow } from "./ApprovalRow";

afterEach(restoreFetch);

const approval = (run: Partial<Approval["run"]> = {}, fields: Partial<Approval> = {}): Approval =>
  ({
    run: { id: "r-1", agentMemberId: AGENT.id, requestedBy: OTHER.id, status: "waiting", ...run },
    text: "Deploy **the site** to staging",
    where: "#general",
    ...fields,
  }) as Approval;

/** A reply the test releases by hand, so the row can be seen while it waits. */
function held(reply: { status?: number; json?: unknown }) {
  let release = () => {};
  const gate = new Promise<void>((resolve) => (release = resolve));
  return { route: async () => (await gate, reply), release };
}

it.each<[string, Partial<Approval["run"]>, string]>([
  ["by the requester's first name and the agent's name", {}, "Tomás asks Scout"],
  ["as Someone when the requester is unknown", { requestedBy: null }, "Someone asks Scout"],
  ["as Someone when the requester isn't a member", { requestedBy: "m-gone" }, "Someone asks Scout"],
  [
    "as your agent when the agent isn't a member",
    { agentMemberId: "a-gone" },
    "Tomás asks your agent",
  ],
])("names who asks whom %s", async (_, run, title) => {
  await mountInWorkspace(<ApprovalRow approval={approval(run)} onDecided={() => {}} />, {
    members: [ME, OTHER, AGENT],
  });
  const row = screen.getByRole("group", { name: title });
  expect(within(row).getByText("Deploy the site to staging · #general")).toBeInTheDocument();
});

it.each([
  ["Approve", "approve"],
  ["Decline", "decline"],
])("%s decides the run, holds both buttons while it waits, then reports", async (label, path) => {
  const onDecided = vi.fn();
  const reply = held({ json: {} });
  const { fetch } = await mountInWorkspace(
    <ApprovalRow approval={approval()} onDecided={onDecided} />,
    { routes: { [`POST /api/runs/r-1/${path}`]: reply.route } },
  );
  await userEvent.click(screen.getByRole("button", { name: label }));
  expect(screen.getByRole("button", { name: "Approve" })).toBeDisabled();
  expect(screen.getByRole("button", { name: "Decline" })).toBeDisabled();
  expect(onDecided).not.toHaveBeenCalled();
  await act(async () => reply.release());
  expect(onDecided).toHaveBeenCalledTimes(1);
  expect(fetch.requests.filter((r) => r.method === "POST").map((r) => r.url)).toEqual([
    expect.stringMatching(new RegExp(`/api/runs/r-1/${path}$`)),
  ]);
  expect(screen.getByRole("button", { name: "Approve" })).toBeEnabled();
});

it("shows the server's refusal as a danger toast and lets the viewer try again", async () => {
  const onDecided = vi.fn();
  await mountInWorkspace(<ApprovalRow approval={approval()} onDecided={onDecided} />, {
    routes: {
      "POST /api/runs/r-1/approve": {
        status: 409,
        json: { error: "This run was already decided." },
      },
    },
  });
  await userEvent.click(screen.getByRole("button", { name: "Approve" }));
  expect(await screen.findByRole("alert")).toHaveTextContent("This run was already decided.");
  expect(onDecided).not.toHaveBeenCalled();
  expect(screen.getByRole("button", { name: "Approve" })).toBeEnabled();
  expect(screen.getByRole("button", { name: "Decline" })).toBeEnabled();
});

it("shows a long request cut short, as text", async () => {
  const text = `<script>alert(1)</script> ${"word ".repeat(60)}`;
  await mountInWorkspace(
    <ApprovalRow approval={approval({}, { text, where: undefined })} onDecided={() => {}} />,
  );
  const row = screen.getByRole("group", { name: "Tomás asks Scout" });
  expect(row.querySelector("script")).toBeNull();
  const shown = within(row).getByText(/^<script>alert\(1\)<\/script> word/).textContent!;
  expect(Array.from(shown).length).toBeLessThanOrEqual(140);
  expect(shown).not.toContain(" · ");
});
