// @vitest-environment node
import type { Todo } from "../../lib/api/types";
import type { Approval } from "../../lib/live";
import type { WorkItem } from "../todos/client";
import { REQUEST_CHARS, approvalLines, looseApprovals } from "./approvals";

const approval = (runId: string, fields: Partial<Approval> = {}): Approval =>
  ({ run: { id: runId, agentMemberId: "a-scout", status: "waiting" }, ...fields }) as Approval;
const item = (fields: Partial<Todo>): WorkItem => ({
  task: { id: "t", title: "A task", status: "open", ...fields } as Todo,
});

describe("looseApprovals", () => {
  const waiting = [approval("r-1"), approval("r-2"), approval("r-3")];
  it.each<[string, WorkItem[] | null, string[]]>([
    ["every approval until the items arrive", null, ["r-1", "r-2", "r-3"]],
    ["every approval when nothing is listed", [], ["r-1", "r-2", "r-3"]],
    [
      "not one whose run is a task agent's run",
      [item({ agent: { run: { id: "r-2" } } })],
      ["r-1", "r-3"],
    ],
    ["not one whose run is the task's own run", [item({ runId: "r-1" })], ["r-2", "r-3"]],
    [
      "the agent's run wins over the task's",
      [item({ agent: { run: { id: "r-3" } }, runId: "r-1" })],
      ["r-1", "r-2"],
    ],
    [
      "done tasks still stand for their run",
      [item({ status: "done", runId: "r-2" })],
      ["r-1", "r-3"],
    ],
    [
      "runs of other tasks leave them all",
      [item({ runId: "r-9" }), item({ agent: { run: null } }), item({ runId: "" })],
      ["r-1", "r-2", "r-3"],
    ],
  ])("keeps %s", (_, items, expected) => {
    expect(looseApprovals(items, waiting).map((a) => a.run.id)).toEqual(expected);
  });
});

describe("approvalLines", () => {
  const names = { requester: "Tomás", agent: "Scout" };
  it.each<[string, Partial<Approval>, string]>([
    [
      "the request and where",
      { text: "Deploy the site", where: "#general" },
      "Deploy the site · #general",
    ],
    ["only where when there's no request", { where: "#general" }, "#general"],
    ["only the request when where is unknown", { text: "Deploy" }, "Deploy"],
    ["nothing at all", {}, ""],
    [
      "Markdown as plain text",
      { text: "**Ship** [it](https://x.io)\n\n- now", where: "a DM" },
      "Ship it now · a DM",
    ],
    [
      "markup kept as text, never as HTML",
      { text: "<b>hi</b> <img src=x>" },
      "<b>hi</b> <img src=x>",
    ],
  ])("shows %s", (_, fields, detail) => {
    expect(approvalLines(approval("r", fields), names)).toEqual({
      title: "Tomás asks Scout",
      detail,
    });
  });

  it("cuts the request to 140 characters, counting an emoji as one", () => {
    const text = "😀".repeat(10) + "x".repeat(200);
    const { detail } = approvalLines(approval("r", { text, where: "#dev" }), names);
    const [request, where] = detail.split(" · ");
    expect(Array.from(request!)).toHaveLength(REQUEST_CHARS);
    expect(request!.startsWith("😀".repeat(10) + "x")).toBe(true);
    expect(where).toBe("#dev");
  });
});
