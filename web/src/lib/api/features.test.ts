// @vitest-environment node
import { ApiError } from "./errors";
import { FEATURES, featureError, hasFeature, missingFeatures } from "./features";

const workspace = (features: string[]) => ({ name: "Atlas", capabilities: { features } });

it("knows 69 flags with labels, in table order", () => {
  expect(FEATURES).toHaveLength(69);
  expect(new Set(FEATURES.map((f) => f.name)).size).toBe(69);
  expect(FEATURES[0]).toEqual({ name: "inbox", label: "Activity" });
  expect(FEATURES.at(-1)).toEqual({
    name: "git-rules",
    label: "A project's rules for Git: where a task moves when a branch or a pull request names it",
  });
  for (const name of [
    "blocks",
    "cross-post",
    "memory-scopes",
    "project-context",
    "task-worktrees",
    "usage-attribution",
  ]) {
    expect(FEATURES.some((f) => f.name === name)).toBe(true);
  }
});

it("tests flags on a workspace or a workspace context", () => {
  expect(hasFeature(workspace(["inbox"]), "inbox")).toBe(true);
  expect(hasFeature(workspace(["inbox"]), "apps")).toBe(false);
  expect(
    hasFeature({ workspace: { name: "A" }, capabilities: { features: ["apps"] } }, "apps"),
  ).toBe(true);
  expect(hasFeature({ name: "No capabilities" }, "inbox")).toBe(false);
  expect(hasFeature(null, "inbox")).toBe(false);
});

it("lists the missing flags in table order", () => {
  const all = FEATURES.map((f) => f.name);
  const missing = missingFeatures(workspace(all.filter((n) => n !== "apps" && n !== "inbox")));
  expect(missing.map((f) => f.name)).toEqual(["inbox", "apps"]);
  expect(missingFeatures(workspace(all))).toEqual([]);
});

describe("featureError", () => {
  it.each([
    {
      error: new ApiError("Not found.", 404),
      features: [],
      text: "This needs a newer Pellmora server (Atlas's is out of date).",
    },
    { error: new ApiError("Not found.", 404), features: ["knowledge"], text: "Not found." },
    { error: new ApiError("Nope.", 403), features: [], text: "Nope." },
    { error: "plain text", features: [], text: "plain text" },
  ])("reads $text", ({ error, features, text }) => {
    expect(featureError(error, workspace(features), "knowledge")).toBe(text);
  });

  it("names the workspace of a workspace context", () => {
    const context = { workspace: { name: "Birch" }, capabilities: { features: [] } };
    expect(featureError(new ApiError("x", 404), context, "apps")).toBe(
      "This needs a newer Pellmora server (Birch's is out of date).",
    );
  });
});
