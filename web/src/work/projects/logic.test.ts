// @vitest-environment node
import { describe, expect, it } from "vitest";
import { ApiError } from "../../lib/api/errors";
import {
  comesThrough,
  creationErrorPlace,
  isDetail,
  isValidKey,
  normaliseKey,
  repositoryOptions,
  repositoryReach,
  suggestKey,
} from "./logic";
import type { AppRepositories, ProjectRepository } from "./types";

describe("task keys", () => {
  it.each([
    ["My first project", "MFP"],
    ["Atlas", "ATL"],
    ["x", "XX"],
    ["123", "PRJ"],
    ["", "PRJ"],
    ["one two three four five six seven", "OTTFF"],
    ["  café   ops-2 ", "CO"],
  ])("suggests a key for %j", (name, key) => {
    expect(suggestKey(name)).toBe(key);
  });

  it.each([
    ["atl-2b", "ATL2B"],
    ["a b c d e f", "ABCDE"],
    ["é1x", "1X"],
  ])("keeps what a key field may hold of %j", (typed, kept) => {
    expect(normaliseKey(typed)).toBe(kept);
  });

  it.each([
    ["AB12C", true],
    ["ATL", true],
    ["1AB", false],
    ["A", false],
    ["ABCDEF", false],
    ["atl", false],
    ["", false],
  ])("judges %j valid: %s", (key, valid) => {
    expect(isValidKey(key)).toBe(valid);
  });
});

describe("detail or summary", () => {
  const summary = {
    id: "p-1",
    name: "Atlas",
    description: "",
    visibility: "listed" as const,
    state: "active" as const,
    myRole: null,
    key: "ATL",
  };
  it.each([
    ["a summary", summary, false],
    ["a detail with no one listed", { ...summary, members: [] }, true],
    ["members that aren't a list", { ...summary, members: null }, false],
    ["nothing", null, false],
  ])("tells %s", (_, answer, detail) => {
    expect(isDetail(answer as never)).toBe(detail);
  });
});

describe("repository reach", () => {
  const repo = (remoteKey: string, installationId: number | null = null) =>
    ({
      remoteKey,
      github: installationId === null ? null : { installationId, agentId: null, rules: [] },
    }) as Pick<ProjectRepository, "remoteKey" | "github">;
  const app = (complete: boolean, ...names: string[]): AppRepositories => ({
    complete,
    repositories: names.map((fullName) => ({
      installationId: 7,
      fullName,
      private: false,
      defaultBranch: "main",
      usedBy: [],
    })),
  });

  it.each([
    ["no app list yet", repo("github.com/acme/api"), null, "unknown"],
    ["no app list, but installed", repo("github.com/acme/api", 9), null, "reached"],
    ["listed, any case", repo("github.com/Acme/API"), app(false, "acme/api"), "reached"],
    [
      "missing from a complete list",
      repo("github.com/acme/web"),
      app(true, "acme/api"),
      "not-reached",
    ],
    [
      "missing from a complete list, installed",
      repo("github.com/acme/web", 9),
      app(true),
      "not-reached",
    ],
    [
      "missing from an incomplete list",
      repo("github.com/acme/web"),
      app(false, "acme/api"),
      "unknown",
    ],
    ["another host, same path", repo("gitlab.com/acme/api"), app(true, "acme/api"), "unknown"],
    ["another host, installed", repo("gitlab.com/acme/api", 9), app(true), "reached"],
  ])("%s", (_, repository, list, reach) => {
    expect(repositoryReach(repository, list)).toBe(reach);
  });
});

describe("what comes through", () => {
  const gh = (remoteKey: string, installationId: number | null = null) => ({
    remoteKey,
    provider: "github",
    github: installationId === null ? null : { installationId, agentId: null, rules: [] },
  });
  const complete: AppRepositories = { complete: true, repositories: [] };
  it.each([
    ["no repository", [], null, "Add a repository first"],
    ["one reached", [gh("github.com/a/b", 1), gh("github.com/a/c")], null, "GitHub"],
    [
      "one lost",
      [gh("github.com/a/b", 1)],
      complete,
      "The GitHub App no longer reaches github.com/a/b",
    ],
    [
      "several lost",
      [gh("github.com/a/b"), gh("github.com/a/c")],
      complete,
      "The GitHub App no longer reaches 2 repositories",
    ],
    ["none known", [gh("github.com/a/b")], null, "No connection reaches it yet"],
    [
      "only another host",
      [{ remoteKey: "gitlab.com/a/b", provider: "gitlab", github: null }],
      complete,
      "No connection reaches it yet",
    ],
  ])("%s", (_, repositories, app, text) => {
    expect(comesThrough(repositories, app).text).toBe(text);
  });
});

describe("repository picker", () => {
  it("disables what the project has and says who else uses each", () => {
    const options = repositoryOptions(
      [
        {
          installationId: 1,
          fullName: "acme/api",
          private: true,
          defaultBranch: "main",
          usedBy: [{ projectId: "p-1", name: "Atlas" }],
        },
        {
          installationId: 2,
          fullName: "acme/web",
          private: false,
          defaultBranch: "",
          usedBy: [
            { projectId: "p-1", name: "Atlas" },
            { projectId: "p-2", name: "Borealis" },
            { projectId: "p-3", name: "Cirrus" },
          ],
        },
      ],
      ["github.com/ACME/api"],
      "p-1",
    );
    expect(options).toEqual([
      {
        value: "1:acme/api",
        label: "acme/api",
        hint: "Already in this project · Private · main",
        disabled: true,
      },
      {
        value: "2:acme/web",
        label: "acme/web",
        hint: "Public · also used by Borealis, Cirrus",
        disabled: false,
      },
    ]);
  });
});

describe("where a creation error shows", () => {
  it.each([
    ["a key complaint with a key typed", new ApiError("That key is taken.", 409), true, "key"],
    [
      "a key that names another project",
      new ApiError("ATL names another project.", 400),
      true,
      "key",
    ],
    ["a key complaint without a typed key", new ApiError("That key is taken.", 409), false, "name"],
    ["a word merely containing key", new ApiError("A monkey project exists.", 409), true, "name"],
    ["another conflict", new ApiError("A project has that name.", 409), true, "name"],
    ["a server failure", new ApiError("Server trouble.", 500), false, "toast"],
    ["not a server error", new Error("key"), true, "toast"],
  ])("%s", (_, error, keyTyped, place) => {
    expect(creationErrorPlace(error, keyTyped)).toBe(place);
  });
});
