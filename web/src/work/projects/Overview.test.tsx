import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import type { FakeRoutes } from "../../lib/api/testing";
import { takeKnowledgeTarget } from "../../knowledge";
import { renderInWorkspace, type MountedWorkspace } from "../../messages/row/testing";
import { detail } from "./fixtures";
import { ProjectOverview } from "./Overview";
import type { ProjectDetail } from "./types";

let mounted: MountedWorkspace | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted?.fetch.restore();
  mounted = null;
});

function open(project: ProjectDetail, features: string[] = [], routes: FakeRoutes = {}) {
  mounted = renderInWorkspace(<ProjectOverview projectId="p-1" onLeft={() => {}} />, {
    features,
    routes: { "GET /api/projects/p-1": { json: project }, ...routes },
  });
  return mounted;
}

const sent = (method: string, path: string) =>
  mounted!.fetch.requests.filter((r) => r.method === method && new URL(r.url).pathname === path);

describe("changing the task key", () => {
  it.each([
    [
      "an invalid key",
      "1ab{Enter}",
      null,
      "A key is two to five letters or digits, starting with a letter.",
    ],
    ["an unchanged key", "atl{Enter}", null, null],
    [
      "a new key, on Enter",
      "ops-2{Enter}",
      "OPS2",
      "Its tasks are now OPS2-1, OPS2-2 and so on. Their old names still find them.",
    ],
    [
      "a new key, on leaving the field",
      "ops{Tab}",
      "OPS",
      "Its tasks are now OPS-1, OPS-2 and so on. Their old names still find them.",
    ],
    ["Escape", "ops{Escape}", null, null],
  ])("%s", async (_, typed, key, toast) => {
    open(detail(), [], { "PATCH /api/projects/p-1": { json: detail({ key: key ?? "ATL" }) } });
    await userEvent.click(await screen.findByRole("button", { name: "Change" }));
    const input = screen.getByRole("textbox", { name: "Task key" });
    expect(input).toHaveValue("ATL");
    await userEvent.clear(input);
    await userEvent.type(input, typed);
    if (toast) expect(await screen.findByText(toast)).toBeInTheDocument();
    await waitFor(() =>
      expect(screen.queryByRole("textbox", { name: "Task key" })).not.toBeInTheDocument(),
    );
    expect(sent("PATCH", "/api/projects/p-1").map((r) => r.body)).toEqual(key ? [{ key }] : []);
  });
});

describe("repositories in the Overview", () => {
  const repo = (id: string, remoteKey: string, installationId: number | null = null) => ({
    id,
    remoteKey,
    remoteUrl: `https://${remoteKey}`,
    defaultBranch: "main",
    provider: remoteKey.startsWith("github.com/") ? "github" : "gitlab",
    github: installationId === null ? null : { installationId, agentId: null, rules: [] },
  });

  it("badges each repository by what the app reaches and offers only what the project lacks", async () => {
    open(
      detail({
        repositories: [
          repo("r-1", "github.com/acme/api"),
          repo("r-2", "github.com/acme/old", 42),
          repo("r-3", "gitlab.com/acme/web"),
        ],
      }),
      ["github", "github-repositories"],
      {
        "GET /api/workspace/github/app-repositories": {
          json: {
            complete: true,
            repositories: [
              {
                installationId: 7,
                fullName: "acme/api",
                private: true,
                defaultBranch: "main",
                usedBy: [],
              },
              {
                installationId: 7,
                fullName: "acme/site",
                private: false,
                defaultBranch: "trunk",
                usedBy: [{ projectId: "p-2", name: "Borealis" }],
              },
            ],
          },
        },
      },
    );
    const section = await screen.findByRole("region", { name: "Repositories" });
    const row = (key: string) => within(section).getByRole("button", { name: key }).closest("li")!;
    await waitFor(() =>
      expect(within(row("github.com/acme/api")).getByText("GitHub App")).toBeInTheDocument(),
    );
    expect(within(row("github.com/acme/old")).getByText("No longer reachable")).toBeInTheDocument();
    expect(within(row("gitlab.com/acme/web")).queryByText(/GitHub|reach/)).not.toBeInTheDocument();
    expect(screen.getByText("GitHub · Connected")).toBeInTheDocument();

    await userEvent.click(within(section).getByRole("button", { name: /Add a repository/ }));
    const options = within(await screen.findByRole("listbox")).getAllByRole("option");
    expect(options.map((o) => [o.textContent, o.getAttribute("aria-disabled")])).toEqual([
      ["acme/apiAlready in this project · Private · main", "true"],
      ["acme/sitePublic · trunk · also used by Borealis", null],
    ]);
  });

  it("saves a repository's GitHub App set-up with its rules", async () => {
    open(detail({ repositories: [repo("r-1", "github.com/acme/api")] }), ["github"], {
      "PUT /api/projects/p-1/repositories/r-1/github": { json: {} },
    });
    const section = await screen.findByRole("region", { name: "Repositories" });
    await userEvent.click(within(section).getByRole("button", { name: "Connect GitHub" }));
    await userEvent.type(screen.getByPlaceholderText("12345678"), "12a34");
    await userEvent.click(screen.getByRole("checkbox", { name: /Issues opened or labelled/ }));
    await userEvent.clear(screen.getByRole("textbox", { name: "Label" }));
    await userEvent.type(screen.getByRole("textbox", { name: "Label" }), "  ");
    await userEvent.click(screen.getByRole("checkbox", { name: /Comments starting with/ }));
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(await screen.findByText("Saved")).toBeInTheDocument();
    expect(sent("PUT", "/api/projects/p-1/repositories/r-1/github").map((r) => r.body)).toEqual([
      {
        installationId: 1234,
        agentId: null,
        rules: [
          { event: "issues", actions: ["opened", "labeled"] },
          { event: "issue_comment", command: "/pellmora" },
        ],
      },
    ]);
  });
});

describe("knowledge from a project", () => {
  it("makes a members' page for the project and opens it", async () => {
    open(detail(), [], {
      "GET /api/knowledge": { json: { pages: [] } },
      "POST /api/knowledge/pages": { json: { page: { id: "k-9", title: "Runbook" } } },
    });
    const section = await screen.findByRole("region", { name: "Knowledge" });
    expect(await within(section).findByText("No pages yet.")).toBeInTheDocument();
    await userEvent.type(
      within(section).getByRole("textbox", { name: "New page title" }),
      "  Runbook {Enter}",
    );
    await waitFor(() => expect(takeKnowledgeTarget()?.target).toEqual({ pageId: "k-9" }));
    expect(sent("POST", "/api/knowledge/pages").map((r) => r.body)).toEqual([
      { title: "Runbook", body: "", tags: [], projectId: "p-1", editPolicy: "members" },
    ]);
  });
});
