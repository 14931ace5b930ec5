import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RecordedRequest } from "../../lib/api/testing";
import { renderInWorkspace, type MountedWorkspace } from "../../messages/row/testing";
import { detail } from "./fixtures";
import { GitRulesSheet } from "./GitRulesSheet";
import type { GitConfig } from "./types";

let mounted: MountedWorkspace | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
});

const config = (over: Partial<GitConfig> = {}): GitConfig => ({
  enabled: true,
  canEdit: true,
  rules: { branch: "s-doing", merged: "s-done" },
  thenRun: {},
  mergeInto: "default",
  brackets: true,
  closingWords: false,
  automations: [],
  people: [],
  log: [],
  ...over,
});

const project = detail({
  statuses: [
    { id: "s-todo", name: "To do", kind: "todo", builtIn: true, position: 0 },
    { id: "s-doing", name: "In progress", kind: "doing", builtIn: true, position: 1 },
    { id: "s-stuck", name: "Stuck", kind: "blocked", builtIn: true, position: 2 },
    { id: "s-done", name: "Done", kind: "done", builtIn: true, position: 3 },
  ],
});

function open(start: GitConfig) {
  const onChanged = vi.fn();
  const puts: unknown[] = [];
  let now = start;
  mounted = renderInWorkspace(
    <GitRulesSheet project={project} onClose={() => {}} onChanged={onChanged} />,
    {
      routes: {
        "GET /api/projects/p-1/git": () => ({ json: now }),
        "PUT /api/projects/p-1/git": (req: RecordedRequest) => {
          puts.push(req.body);
          now = { ...now, ...(req.body as Partial<GitConfig>) };
          return { json: now };
        },
      },
    },
  );
  return { onChanged, puts };
}

describe("the Git rules sheet", () => {
  it("goes back to the usual rules, leaving a move without a built-in status empty", async () => {
    const { onChanged, puts } = open(config({ thenRun: { merged: "a-1" }, mergeInto: "any" }));
    await userEvent.click(await screen.findByRole("button", { name: "Back to the usual rules" }));
    await waitFor(() => expect(puts).toHaveLength(1));
    expect(puts[0]).toEqual({
      rules: {
        branch: "s-doing",
        draft: "s-doing",
        ready: null,
        changes: "s-doing",
        merged: "s-done",
        closed: null,
      },
      thenRun: {},
      mergeInto: "default",
      brackets: true,
      closingWords: true,
    });
    expect(
      await screen.findByText("Back to the usual rules. No automation is set off."),
    ).toBeInTheDocument();
    expect(onChanged).toHaveBeenCalledTimes(1);
  });

  it("removes an optional rule from both maps; the usual six can't be removed", async () => {
    const { puts } = open(
      config({ rules: { approved: "s-done" }, thenRun: { approved: "a-1", pushed: null } }),
    );
    const remove = await screen.findAllByRole("button", { name: /^Remove the rule: / });
    expect(remove.map((b) => b.textContent)).toEqual([
      "Remove the rule: A reviewer approves it",
      "Remove the rule: New commits land on its pull request",
    ]);
    await userEvent.click(remove[0]!);
    await waitFor(() => expect(puts).toEqual([{ rules: {}, thenRun: { pushed: null } }]));
    await waitFor(() =>
      expect(screen.queryByText("A reviewer approves it")).not.toBeInTheDocument(),
    );
  });

  it("never offers a blocked status as a move", async () => {
    open(config());
    await userEvent.click(
      await screen.findByRole("button", {
        name: /A branch or a commit names it: the task moves to/,
      }),
    );
    const options = within(await screen.findByRole("listbox")).getAllByRole("option");
    expect(options.map((o) => o.textContent)).toEqual([
      "Doesn't move",
      "To do",
      "In progress",
      "Done",
    ]);
  });

  it("reads the rules to someone who can't edit them", async () => {
    open(config({ canEdit: false, enabled: false, thenRun: { branch: "hidden" } }));
    const row = (await screen.findByText("A branch or a commit names it")).closest("tr")!;
    expect(within(row).getByText("In progress")).toBeInTheDocument();
    expect(within(row).getByText("An automation in a room you're not in")).toBeInTheDocument();
    expect(
      screen.queryByRole("button", { name: "Back to the usual rules" }),
    ).not.toBeInTheDocument();
    expect(screen.getByText(/It's off: branches and pull requests still show/)).toBeInTheDocument();
  });

  it("shows a failed load's message in place of the rules", async () => {
    mounted = renderInWorkspace(
      <GitRulesSheet project={project} onClose={() => {}} onChanged={() => {}} />,
      {
        routes: {
          "GET /api/projects/p-1/git": {
            status: 403,
            json: { error: "Only members see its rules." },
          },
        },
      },
    );
    expect(await screen.findByText("Only members see its rules.")).toBeInTheDocument();
    expect(screen.queryByRole("table")).not.toBeInTheDocument();
  });
});
