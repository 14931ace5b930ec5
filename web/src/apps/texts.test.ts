// @vitest-environment node
import { describe, expect, it } from "vitest";
import { statusLabel, versionChip } from "./texts";

describe("the version chip", () => {
  it.each([
    [{ live: null, draftChanged: true }, "Draft"],
    [{ live: null, draftChanged: false }, "Draft"],
    [{ live: { number: 3, versionId: "v" }, draftChanged: false }, "v3"],
    [{ live: { number: 3, versionId: "v" }, draftChanged: true }, "v3 · draft changed"],
  ])("%j reads %j", (app, text) => {
    expect(versionChip(app)).toBe(text);
  });

  it("labels each status, and passes an unknown one through", () => {
    expect(statusLabel("candidate")).toBe("Waiting for you");
    expect(statusLabel("withdrawn")).toBe("Replaced");
    expect(statusLabel("retired")).toBe("Earlier release");
    expect(statusLabel("odd")).toBe("odd");
  });
});
