import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { member } from "../../../lib/live/testing";
import { settingsHarness, type Harness } from "../../../settings/harness";
import type { Budget } from "../client";
import { BudgetsSection, type BudgetsSectionProps } from ".";

let harness: Harness;
afterEach(() => harness.fetch.restore());
vi.setConfig({ testTimeout: 15_000 });

const people = ["Ana", "Ben", "Cai", "Dov", "Eve", "Fay", "Gil"].map((name, i) =>
  member({ id: `m-${i}`, displayName: `${name} Test` }),
);
const scout = member({
  id: "a-scout",
  kind: "agent",
  displayName: "Scout",
  agent: { ownerMemberId: "m-me" },
});
const quill = member({
  id: "a-quill",
  kind: "agent",
  displayName: "Quill",
  agent: { ownerMemberId: "m-0" },
});

const budget = (over: Partial<Budget> = {}): Budget => ({
  id: "b-1",
  scope: "agent",
  agentId: "a-scout",
  appliesTo: "all",
  memberId: null,
  metric: "usd",
  period: "month",
  limit: 20,
  onExceed: "pause",
  used: 17,
  state: "warning",
  resetsAt: "2026-04-01T00:00:00Z",
  held: 0,
  canManage: true,
  ...over,
});

async function show(props: Partial<BudgetsSectionProps> = {}, role = "owner") {
  harness = settingsHarness({ role, members: [...people, scout, quill], features: ["usage"] });
  const onChanged = vi.fn();
  const view = render(
    <BudgetsSection
      scope="agent"
      agentId="a-scout"
      budgets={[]}
      onChanged={onChanged}
      {...props}
    />,
    { wrapper: harness.Wrapper },
  );
  await act(async () => {});
  // The names come with the workspace's first load.
  await waitFor(() => expect(harness.fetch.requests.length).toBeGreaterThan(0));
  await act(async () => {});
  return { ...view, onChanged };
}

const posted = (method: string, path: string) =>
  harness.fetch.requests.filter((r) => r.method === method && r.url.endsWith(path));

describe("budget cards", () => {
  it("shows a budget's limit, cover, meter state and the requests it holds", async () => {
    await show({ budgets: [budget({ held: 2 })] });
    const card = await screen.findByRole("article", { name: "$20.00 a month" });
    expect(within(card).getByText("Pauses new runs")).toBeInTheDocument();
    expect(within(card).getByText("Everything Scout runs")).toBeInTheDocument();
    expect(within(card).getByText("80% used")).toBeInTheDocument();
    expect(within(card).getByText("$17.00 of $20.00 this month")).toBeInTheDocument();
    expect(within(card).getByRole("meter", { name: "$20.00 a month" })).toHaveAttribute(
      "aria-valuenow",
      "17",
    );
    expect(
      within(card).getByText(
        "2 requests are waiting on it. Raise it, or let one through from its card.",
      ),
    ).toBeInTheDocument();
  });

  it("lists five people of an each-person budget and counts the rest", async () => {
    const shares = people.map((p, i) => ({
      memberId: p.id,
      used: i,
      state: (i >= 4 ? "reached" : "ok") as Budget["state"],
    }));
    await show({
      budgets: [
        budget({ appliesTo: "each", metric: "runs", limit: 4, period: "week", people: shares }),
      ],
    });
    const card = await screen.findByRole("article", { name: "4 runs a week" });
    expect(within(card).getByText("Each person's own requests")).toBeInTheDocument();
    const rows = within(card).getAllByRole("listitem");
    expect(rows.map((r) => r.querySelector(".pm-budget__person-name")?.textContent)).toEqual([
      "Ana Test",
      "Ben Test",
      "Cai Test",
      "Dov Test",
      "Eve Test",
    ]);
    expect(within(rows[4]!).getByText("Used up")).toBeInTheDocument();
    expect(within(rows[1]!).getByText("1 of 4 runs")).toBeInTheDocument();
    expect(within(card).getByText(/^And 2 more\. Each has 4 runs this week\. Starts again /));
  });

  it("speaks to the viewer in the mine view, and hides when nothing covers them", async () => {
    const { rerender } = await show({
      scope: "mine",
      agentId: null,
      budgets: [budget({ appliesTo: "each", canManage: false, held: 1 })],
    });
    expect(screen.getByRole("heading", { name: "Budgets that cover you" })).toBeInTheDocument();
    expect(screen.getByText("Your requests of Scout. Everyone has the same.")).toBeInTheDocument();
    expect(screen.getByText("1 request is waiting on it.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Change this budget" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Add a budget" })).toBeNull();

    rerender(<BudgetsSection scope="mine" budgets={[]} onChanged={() => {}} />);
    expect(screen.queryByRole("heading", { name: "Budgets that cover you" })).toBeNull();
  });

  it("offers adding only to those who may, with the empty text of the view", async () => {
    await show({ scope: "workspace", agentId: null }, "member");
    expect(
      screen.getByText(
        "No cap. Set one to hear when the workspace's agents near a limit, or to pause them there.",
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Add a budget" })).toBeNull();
  });

  it("doesn't offer adding on an agent the viewer doesn't manage", async () => {
    await show({ agentId: "a-quill" });
    expect(
      screen.getByText(
        "No budgets. Add one to hear when Quill nears a limit, or to pause it there.",
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Add a budget" })).toBeNull();
  });
});

describe("the budget editor", () => {
  it("adds a one-person pausing budget with the time zone, then refetches", async () => {
    const { onChanged } = await show();
    harness.fetch.routes["POST /api/usage/budgets"] = { json: budget({ id: "b-2" }) };
    await userEvent.click(screen.getByRole("button", { name: "Add a budget" }));
    const form = screen.getByRole("form", { name: "Add a budget" });
    const save = within(form).getByRole("button", { name: "Add budget" });

    expect(
      within(form).getByRole("radio", { name: /Everything Scout runs, whoever asks/ }),
    ).toBeChecked();
    expect(within(form).getByLabelText("Limit")).toHaveValue("20");
    expect(
      within(form).getByText("Its monthly limit. Days start at midnight where you are."),
    ).toBeInTheDocument();

    await userEvent.click(within(form).getByRole("radio", { name: "One person's requests" }));
    expect(save).toBeDisabled();
    const whose = within(form).getByRole("button", { name: "Whose" });
    expect(whose).toHaveTextContent("Pick someone");
    await userEvent.click(whose);
    await userEvent.click(screen.getByRole("option", { name: "Cai Test" }));
    expect(save).toBeEnabled();

    await userEvent.click(within(form).getByRole("radio", { name: "Runs" }));
    await userEvent.click(within(form).getByRole("radio", { name: "Week" }));
    const limit = within(form).getByLabelText("Limit");
    await userEvent.clear(limit);
    await userEvent.type(limit, "2.5x");
    expect(limit).toHaveValue("2.5");
    expect(within(form).getByRole("alert")).toHaveTextContent("A whole number of runs");
    expect(save).toBeDisabled();
    await userEvent.clear(limit);
    await userEvent.type(limit, "0");
    expect(within(form).getByRole("alert")).toHaveTextContent("More than nothing");
    await userEvent.clear(limit);
    await userEvent.type(limit, "30");
    expect(
      within(form).getByText(
        "Its weekly limit. Weeks start on Monday. Days start at midnight where you are.",
      ),
    ).toBeInTheDocument();
    expect(within(form).getByRole("radio", { name: /Warn only/ })).toBeChecked();
    await userEvent.click(within(form).getByRole("radio", { name: /Pause new runs/ }));
    await userEvent.click(save);

    await waitFor(() => expect(onChanged).toHaveBeenCalledTimes(1));
    expect(posted("POST", "/api/usage/budgets")[0]!.body).toEqual({
      timeZone: expect.any(String),
      scope: "agent",
      agentId: "a-scout",
      appliesTo: "member",
      memberId: "m-2",
      period: "week",
      metric: "runs",
      limit: 30,
      onExceed: "pause",
    });
    expect(screen.getByText("Budget added")).toBeInTheDocument();
    expect(screen.queryByRole("form")).toBeNull();
  });

  it("changes a budget in place, and keeps the editor open when the server refuses", async () => {
    const { onChanged } = await show({ budgets: [budget()] });
    harness.fetch.routes["PATCH /api/usage/budgets/b-1"] = {
      status: 400,
      json: { error: "Limits above $10,000 need support." },
    };
    await userEvent.click(screen.getByRole("button", { name: "Change this budget" }));
    const form = screen.getByRole("form", { name: "Change this budget" });
    expect(within(form).getByRole("radio", { name: /Pause new runs/ })).toBeChecked();
    const limit = within(form).getByLabelText("Limit");
    await userEvent.clear(limit);
    await userEvent.type(limit, "50000");
    await userEvent.click(within(form).getByRole("button", { name: "Save" }));

    expect(await screen.findByText("Limits above $10,000 need support.")).toBeInTheDocument();
    expect(screen.getByRole("form", { name: "Change this budget" })).toBeInTheDocument();
    expect(onChanged).not.toHaveBeenCalled();
    const [patch] = posted("PATCH", "/api/usage/budgets/b-1");
    expect(patch!.body).toMatchObject({ limit: 50000, onExceed: "pause", memberId: null });
    expect(patch!.body).not.toHaveProperty("timeZone");

    harness.fetch.routes["PATCH /api/usage/budgets/b-1"] = { json: budget({ limit: 40 }) };
    await userEvent.clear(limit);
    await userEvent.type(limit, "40");
    await userEvent.click(within(form).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(onChanged).toHaveBeenCalledTimes(1));
    expect(screen.getByText("Budget saved")).toBeInTheDocument();
    expect(screen.getByRole("article", { name: "$20.00 a month" })).toBeInTheDocument();
  });

  it("removes a budget only after the confirmation", async () => {
    const { onChanged } = await show({ budgets: [budget()] });
    harness.fetch.routes["DELETE /api/usage/budgets/b-1"] = {};
    await userEvent.click(screen.getByRole("button", { name: "Remove" }));
    expect(posted("DELETE", "/api/usage/budgets/b-1")).toHaveLength(0);
    await userEvent.click(screen.getByRole("button", { name: "Remove it" }));
    await waitFor(() => expect(onChanged).toHaveBeenCalledTimes(1));
    expect(posted("DELETE", "/api/usage/budgets/b-1")).toHaveLength(1);
    expect(screen.getByText("Budget removed")).toBeInTheDocument();
  });
});
