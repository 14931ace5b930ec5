// @vitest-environment node
import { member } from "../../lib/live/testing";
import {
  discardSection,
  dirtyFields,
  draftValuesOf,
  errorsAfterSet,
  followSaved,
  rebaseSection,
  saveBody,
  unsavedText,
} from "./rules";
import type { DraftValues } from "./types";

const scout = member({
  id: "a-scout",
  kind: "agent",
  displayName: "Scout",
  handle: "scout",
  agent: {
    purpose: "Research",
    instructions: "Be brief.",
    runtime: "claude-code",
    model: "opus",
    permissionMode: "deny",
    starters: ["What changed?"],
    acp: { preset: "gemini", command: "gemini", args: ["--acp"] },
    inherit: { instructions: true, skills: "all", plugins: "all", mcpServers: [] },
  },
});
const saved = draftValuesOf(scout);
const edit = (fields: Partial<DraftValues>): DraftValues => ({ ...saved, ...fields });

describe("dirty fields", () => {
  it("compares objects by content, not key order", () => {
    const reordered = edit({
      acp: { args: ["--acp"], command: "gemini", preset: "gemini" },
      inherit: { ...saved.inherit },
    });
    expect(dirtyFields(reordered, saved, "runs-on")).toEqual([]);
    expect(dirtyFields(reordered, saved, "inherits")).toEqual([]);
    expect(dirtyFields(edit({ acp: { ...saved.acp!, args: [] } }), saved, "runs-on")).toEqual([
      "acp",
    ]);
  });

  it("counts only the section's own fields", () => {
    const values = edit({ purpose: "Notes", model: "sonnet", starters: ["What changed?", "x"] });
    expect(dirtyFields(values, saved, "overview")).toEqual(["purpose", "starters"]);
    expect(dirtyFields(values, saved, "runs-on")).toEqual(["model"]);
    expect(dirtyFields(values, saved, "abilities")).toEqual([]);
  });

  it.each([
    [1, "1 unsaved change"],
    [3, "3 unsaved changes"],
  ])("%i reads %j", (n, text) => expect(unsavedText(n)).toBe(text));
});

describe("a change of the saved agent", () => {
  it("moves untouched fields and keeps the ones being edited", () => {
    const values = edit({ purpose: "Notes", starters: ["Mine"] });
    const after = {
      ...saved,
      purpose: "Release notes",
      instructions: "Be thorough.",
      starters: [],
    };
    const next = followSaved(values, saved, after);
    expect(next.purpose).toBe("Notes");
    expect(next.starters).toEqual(["Mine"]);
    expect(next.instructions).toBe("Be thorough.");
  });

  it("rebases the saved section on the answer, keeping what was typed while it was sent", () => {
    const sent = edit({ purpose: " Notes ", name: "Scout 2" });
    const typedSince = { ...sent, name: "Scout 3", model: "haiku" };
    const answer = { ...saved, purpose: "Notes", name: "Scout 2", instructions: "New." };
    const next = rebaseSection(typedSince, sent, saved, answer, "overview");
    expect(next.purpose).toBe("Notes");
    expect(next.name).toBe("Scout 3");
    expect(next.instructions).toBe("New.");
    // Another section's unsaved edit stays.
    expect(next.model).toBe("haiku");
  });
});

describe("what a save sends", () => {
  it("sends only the section's dirty fields, trimmed except the instructions", () => {
    const values = edit({
      purpose: "  Notes ",
      instructions: "  Keep the indent.\n",
      handle: " scout-2 ",
      model: " sonnet ",
    });
    expect(saveBody(values, saved, "overview")).toEqual({
      ok: true,
      body: { purpose: "Notes", instructions: "  Keep the indent.\n", handle: "scout-2" },
    });
    expect(saveBody(values, saved, "runs-on")).toEqual({ ok: true, body: { model: "sonnet" } });
  });

  it("trims the suggested questions, drops emptied ones and keeps four", () => {
    const values = edit({ starters: [" a ", "", "  ", "b", "c", "d", "e"] });
    expect(saveBody(values, saved, "overview")).toEqual({
      ok: true,
      body: { starters: ["a", "b", "c", "d"] },
    });
  });

  it("refuses an empty name before sending and leaves an emptied handle out", () => {
    expect(saveBody(edit({ name: "  ", purpose: "x" }), saved, "overview")).toEqual({
      ok: false,
      errors: { name: "Give it a name." },
    });
    expect(saveBody(edit({ handle: " ", purpose: "x" }), saved, "overview")).toEqual({
      ok: true,
      body: { purpose: "x" },
    });
  });
});

describe("discard", () => {
  it("resets the section; a runtime change on Runs on takes the permission mode back too", () => {
    const values = edit({
      runtime: "acp",
      model: "",
      permissionMode: "ask",
      purpose: "Notes",
    });
    const next = discardSection(values, saved, "runs-on");
    expect(next).toEqual({ ...saved, purpose: "Notes" });
    // Without a runtime change, the permission mode is What it can do's own edit.
    const kept = discardSection(edit({ model: "", permissionMode: "ask" }), saved, "runs-on");
    expect(kept.permissionMode).toBe("ask");
  });
});

describe("errors after typing", () => {
  const all = { name: "n", handle: "h", computer: "c", general: "g" };
  it.each([
    [["name"], { handle: "h", computer: "c" }],
    [["handle"], { name: "n", computer: "c" }],
    [["gatewayId", "runtime"], { name: "n", handle: "h", general: "g" }],
    [["purpose"], all],
  ])("setting %j leaves %j", (fields, left) => {
    expect(errorsAfterSet(all, fields)).toEqual(left);
  });
});
