import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  ALL_FEATURES,
  ME,
  mountInWorkspace,
  restoreFetch,
} from "../../messages/actions/testWorkspace";
import type { TodoRecord } from "../todos/parts";
import { GitSection, gitBadge, type GitLink } from "./Git";

const opened = vi.hoisted(() => [] as string[]);
vi.mock("../../desktop", async (original) => ({
  ...(await original<typeof import("../../desktop")>()),
  openLink: (url: string) => opened.push(url),
}));

const task = (over: Partial<TodoRecord> = {}): TodoRecord => ({
  id: "t1",
  title: "Fix the déploy script, now!",
  status: "open",
  ownerId: ME.id,
  ref: "ATL-42",
  ...over,
});

const branch = (ref: string, state = "open", commits = 2): GitLink => ({
  id: `b-${ref}`,
  kind: "branch",
  ref,
  state,
  commits,
  url: `https://git.example.com/tree/${ref}`,
});

beforeEach(() => {
  opened.length = 0;
});
afterEach(restoreFetch);

async function mount(t: TodoRecord, links: GitLink[], features = [...ALL_FEATURES, "git-links"]) {
  const copied: string[] = [];
  await mountInWorkspace(<GitSection task={t} links={links} />, {
    features,
    copy: (text) => {
      copied.push(text);
      return true;
    },
  });
  await act(async () => {});
  return copied;
}

describe("GitSection", () => {
  it.each([
    ["the suggested name without branches", [], "atl-42-fix-the-deploy-script-now"],
    [
      "the first open branch's name",
      [branch("old-work", "deleted"), branch("atl-42-deploy"), branch("atl-42-later")],
      "atl-42-deploy",
    ],
    [
      "the suggested name when every branch is deleted",
      [branch("gone", "deleted")],
      "atl-42-fix-the-deploy-script-now",
    ],
  ])("copies %s", async (_, links, expected) => {
    const copied = await mount(task(), links);
    await userEvent.click(screen.getByRole("button", { name: "Copy branch name" }));
    expect(copied).toEqual([expected]);
    expect(screen.getByText(`Copied ${expected}`)).toBeTruthy();
  });

  it("says where a name shows up when nothing is linked yet", async () => {
    await mount(task(), []);
    expect(
      screen.getByText("Name ATL-42 in a branch, a commit or a pull request, and it shows here."),
    ).toBeTruthy();
  });

  it.each<[string, Partial<TodoRecord>, string[]]>([
    ["without a ref", { ref: undefined }, [...ALL_FEATURES, "git-links"]],
    ["for a pending suggestion", { suggestion: "pending" }, [...ALL_FEATURES, "git-links"]],
    ["without the feature", {}, ALL_FEATURES],
  ])("shows nothing %s", async (_, over, features) => {
    await mount(task(over), [], features);
    expect(screen.queryByRole("region", { name: "Git" })).toBeNull();
    expect(screen.queryByText("Git")).toBeNull();
  });

  it("opens pull requests and branches through the link opener", async () => {
    const pr: GitLink = {
      id: "p1",
      kind: "pull_request",
      ref: 17,
      title: "Deploy fix",
      url: "https://git.example.com/pull/17",
      state: "open",
    };
    await mount(task(), [pr, branch("atl-42-deploy")]);
    await userEvent.click(screen.getByRole("button", { name: "#17 Deploy fix" }));
    await userEvent.click(screen.getByRole("button", { name: "atl-42-deploy" }));
    expect(opened).toEqual([
      "https://git.example.com/pull/17",
      "https://git.example.com/tree/atl-42-deploy",
    ]);
    expect(screen.getByText("Ready for review")).toBeTruthy();
    expect(screen.getByText("2 commits")).toBeTruthy();
  });

  it("tells the copy failing", async () => {
    await mountInWorkspace(<GitSection task={task()} links={[]} />, {
      features: ["git-links"],
      copy: () => false,
    });
    await userEvent.click(screen.getByRole("button", { name: "Copy branch name" }));
    expect(screen.getByText("It couldn't be copied here.")).toBeTruthy();
  });
});

describe("gitBadge", () => {
  const pr = (state: string, reviewState?: string): GitLink => ({
    id: "p",
    kind: "pull_request",
    ref: 1,
    state,
    reviewState,
  });
  it.each<[GitLink, string, string]>([
    [pr("draft"), "Draft", "neutral"],
    [pr("open"), "Ready for review", "info"],
    [pr("open", "approved"), "Approved", "ok"],
    [pr("open", "changes_requested"), "Changes requested", "warning"],
    [pr("merged", "approved"), "Merged", "ok"],
    [pr("closed"), "Closed", "neutral"],
    [branch("a", "deleted"), "Deleted", "neutral"],
    [branch("a", "open", 1), "1 commit", "neutral"],
    [branch("a", "open", 0), "0 commits", "neutral"],
  ])("%j reads %s", (link, text, tone) => {
    expect(gitBadge(link)).toEqual({ text, tone });
  });
});
