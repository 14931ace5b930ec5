// @vitest-environment node
import { describe, expect, it } from "vitest";
import { faceState } from "./Faces";
import { INITIAL_VIEW } from "../media/view";

describe("faceState", () => {
  const view = { ...INITIAL_VIEW, present: ["a", "b", "c"], speaking: ["b"], silent: ["b", "c"] };
  it.each([
    ["not in the media yet", "z", "joining"],
    ["speaking wins over muted", "b", "speaking"],
    ["muted", "c", "muted"],
    ["present and quiet", "a", null],
  ])("%s", (_, id, state) => expect(faceState(id, view)).toBe(state));

  it("marks nobody without a media view", () => expect(faceState("z", null)).toBeNull());
});
