// @vitest-environment node
import { describe, expect, it } from "vitest";
import { pairBodies, type PairRow } from "./pairs";

describe("pairBodies", () => {
  const rows: PairRow[] = [
    { key: " API_KEY ", value: "", saved: true },
    { key: "TOKEN", value: "", saved: false },
    { key: "   ", value: "orphan", saved: false },
    { key: "REGION", value: " eu ", saved: false },
    { key: "SECRET", value: "new", saved: true },
  ];

  it.each([
    ["null for every empty value by default", {}, null],
    ["an empty string for an unsaved row when asked", { unsavedEmpty: "" as const }, ""],
  ])("sends %s, and null for a saved one never retyped", (_name, options, unsaved) => {
    expect(pairBodies(rows, options)).toEqual([
      { key: "API_KEY", value: null },
      { key: "TOKEN", value: unsaved },
      { key: "REGION", value: " eu " },
      { key: "SECRET", value: "new" },
    ]);
  });
});
