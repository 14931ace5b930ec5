// @vitest-environment node
import { progressText, uploadProgress } from "./progress";

const view = (sizes: number[], fraction: number) =>
  uploadProgress(sizes, fraction).map((p) => progressText(p));

describe("upload progress", () => {
  it.each([
    // Bytes go to the files in form order, each taking its size: the big first file holds
    // the small ones back.
    [[800, 100, 100], 0, ["Waiting", "Waiting", "Waiting"]],
    [[800, 100, 100], 0.4, ["50%", "Waiting", "Waiting"]],
    [[800, 100, 100], 0.8, ["Done", "Waiting", "Waiting"]],
    [[800, 100, 100], 0.85, ["Done", "50%", "Waiting"]],
    [[800, 100, 100], 0.999, ["Done", "Done", "99%"]],
    // Form order, not size order: the small file first finishes first.
    [[100, 800, 100], 0.15, ["Done", "6%", "Waiting"]],
    // Percentages round down, never up to a "100%" that isn't done.
    [[3], 0.999, ["99%"]],
    [[3], 2 / 3, ["66%"]],
    // From 1 on the server has everything and is saving.
    [[800, 100, 100], 1, ["Saving", "Saving", "Saving"]],
    [[800, 100], 1.2, ["Saving", "Saving"]],
  ])("%j at %d reads %j", (sizes, fraction, expected) => {
    expect(view(sizes, fraction)).toEqual(expected);
  });

  it("gives rings and bars the covered share", () => {
    expect(uploadProgress([800, 200], 0.5)).toEqual([
      { stage: "uploading", percent: 62, share: 0.625 },
      { stage: "waiting", percent: 0, share: 0 },
    ]);
  });

  it("copes with empty files and nonsense fractions", () => {
    // An empty file counts as through once everything before it is, and something moved.
    expect(view([0, 100], 0)).toEqual(["Waiting", "Waiting"]);
    expect(view([0, 100], 0.5)).toEqual(["Done", "50%"]);
    expect(view([100, 0, 100], 0.5)).toEqual(["Done", "Done", "Waiting"]);
    expect(view([0, 0], 0.5)).toEqual(["Done", "Done"]);
    expect(view([100], Number.NaN)).toEqual(["Waiting"]);
    expect(view([100], -1)).toEqual(["Waiting"]);
    expect(view([], 0.5)).toEqual([]);
  });
});
