// @vitest-environment node
import type { Gateway } from "../../lib/api/types";
import { newWizardForm, type WizardForm } from "./form";
import {
  NO_COMPUTERS,
  PURPOSE_CUT,
  RUNTIME_UNKNOWN,
  fill,
  formSummary,
  matchComputer,
  review,
  setupView,
  type SetupView,
} from "./setupCall";
import { CODEX_BOX, DESKTOP, LAPTOP, TEMPLATES, computer } from "./testing";

const COMPUTERS = [DESKTOP, LAPTOP, CODEX_BOX];
const start = (fields: Partial<WizardForm> = {}): WizardForm => ({
  ...newWizardForm(COMPUTERS),
  ...fields,
});
const filled = (args: unknown, form = start(), computers: Gateway[] = COMPUTERS) =>
  fill(args, form, computers, TEMPLATES);

describe("matchComputer", () => {
  const mira = computer({ id: "m", name: "Mira's Laptop" });
  const list = [DESKTOP, LAPTOP, mira];
  it.each([
    ["Nelka's desktop", "g-desk"],
    ["the work laptop", "g-lap"],
    ["MY DESKTOP", "g-desk"],
    // A name containing what was said; the exact one wins over it.
    ["laptop", "g-lap"],
    ["Mira’s laptop", "m"],
    // The part after "'s " inside a longer phrase.
    ["the desktop in the office", "g-desk"],
    ["the mac mini", undefined],
    // Nothing left to match would match every name.
    ["", undefined],
    ["the ", undefined],
    ["my", undefined],
  ])("%j → %s", (spoken, id) => {
    expect(matchComputer(spoken, list)?.id).toBe(id);
  });

  it("prefers an exact name to one containing it", () => {
    const box = computer({ id: "box", name: "Box" });
    const bigger = computer({ id: "big", name: "Big box" });
    expect(matchComputer("box", [bigger, box])?.id).toBe("box");
  });

  it("skips a name with nothing after its 's", () => {
    const odd = computer({ id: "odd", name: "Nelka's " });
    expect(matchComputer("anything", [odd])).toBeUndefined();
  });
});

describe("fill", () => {
  it("fills the fields it is given and checks each", () => {
    const { form, problems } = filled({
      name: "  Docs Bot ",
      purpose: "Write release notes",
      instructions: " Keep it short. ",
      computer: "the build box",
      folder: "~/code/api",
    });
    expect(problems).toEqual([]);
    expect(form).toMatchObject({
      name: "Docs Bot",
      purpose: "Write release notes",
      instructions: "Keep it short.",
      instructionsFromCall: true,
      gatewayId: "g-codex",
      runtime: "codex",
      folder: "chosen",
      workdir: "~/code/api",
      // "Write" suggests a builder; nothing chose one by hand.
      template: "builder",
      templateByHand: false,
    });
  });

  it.each<[string, Record<string, unknown>, string[]]>([
    ["a long purpose", { purpose: "x".repeat(41) }, [PURPOSE_CUT]],
    [
      "an unknown template",
      { template: "wizard" },
      ["There's no template called wizard. Use one of: researcher, repo_helper, builder, custom."],
    ],
    [
      "an unknown computer",
      { computer: "the mac mini" },
      [
        "They have no computer called the mac mini. Theirs: Nelka's desktop, Work laptop, Build box.",
      ],
    ],
    ["another runtime", { runtime: "acp" }, [RUNTIME_UNKNOWN]],
    [
      "a folder that isn't a path",
      { folder: "api" },
      [`A folder is a path like ~/code/api; "api" isn't one.`],
    ],
    [
      "several at once",
      { purpose: "y".repeat(50), runtime: "gemini" },
      [PURPOSE_CUT, RUNTIME_UNKNOWN],
    ],
  ])("reports %s", (_, args, problems) => {
    expect(filled(args).problems).toEqual(problems);
  });

  it("keeps the first 40 characters of a long purpose and cuts name and instructions", () => {
    const { form } = filled({
      name: "n".repeat(60),
      purpose: `${"p".repeat(40)}and more`,
      instructions: "i".repeat(5000),
    });
    expect(form.name).toHaveLength(48);
    expect(form.purpose).toBe("p".repeat(40));
    expect(form.instructions).toHaveLength(4000);
  });

  it("leaves the form as it was for values it refuses", () => {
    const before = start({ name: "Bo", model: "opus", folder: "chosen", workdir: "~/a" });
    const { form } = filled(
      { template: "wizard", computer: "nowhere", runtime: "acp", folder: "nope" },
      before,
    );
    expect(form).toEqual(before);
  });

  it("takes no empty computer and no empty name as given", () => {
    const before = start({ name: "Bo" });
    expect(filled({ computer: "  ", name: "" }, before)).toEqual({ form: before, problems: [] });
    // Even without computers an empty one asks for nothing.
    expect(filled({ computer: "" }, before, []).problems).toEqual([]);
    expect(filled({ computer: "desk" }, before, []).problems).toEqual([NO_COMPUTERS]);
  });

  it("ignores what isn't a field or isn't text", () => {
    const before = start();
    const { form } = filled({ gatewayId: "elsewhere", name: 42, handle: "root", onCreate: true });
    expect(form).toEqual(before);
    expect(filled("name: Bo").form).toEqual(before);
    expect(filled(null).form).toEqual(before);
  });

  it("applies a template as chosen by hand, after the purpose's suggestion", () => {
    const { form } = filled({ purpose: "Fix bugs", template: "repo_helper" });
    expect(form).toMatchObject({
      template: "repo_helper",
      templateByHand: true,
      accessLevel: "edit",
      web: false,
    });
  });

  it("sets the computer's runtime, then an explicit runtime, keeping an untyped handle's link", () => {
    const { form } = filled({ computer: "build box", runtime: "claude-code" });
    expect([form.gatewayId, form.runtime]).toEqual(["g-codex", "claude-code"]);
    const typed = start({ name: "Bo", handle: "bo", handleTyped: true });
    expect(filled({ name: "Cy" }, typed).form).toMatchObject({ name: "Cy", handle: "bo" });
  });

  it.each([
    ["", "own"],
    ["/srv/app", "chosen"],
    ["C:\\work", "chosen"],
    ["d:/work", "chosen"],
    ["C:work", null],
    ["./here", null],
  ])("reads the folder %j", (folder, mode) => {
    const { form, problems } = filled({ folder }, start({ folder: "chosen", workdir: "~/a" }));
    if (mode) expect(form.folder).toBe(mode);
    else expect(problems).toHaveLength(1);
  });
});

describe("formSummary and review", () => {
  const view = (fields: Partial<SetupView> = {}): SetupView => ({
    name: "Bo",
    purpose: "Docs",
    template: "researcher",
    computer: "Nelka's desktop",
    runtime: "claude-code",
    folder: "~/code/api",
    instructions: "Be brief.",
    ...fields,
  });

  it("reads seven parts, with what stands in for empty ones", () => {
    expect(formSummary(view())).toBe(
      "name: Bo; purpose: Docs; template: researcher; computer: Nelka's desktop; " +
        "runtime: claude-code; folder: ~/code/api; instructions: Be brief.",
    );
    expect(
      formSummary(view({ name: "", purpose: "", computer: null, folder: null, instructions: "" })),
    ).toBe(
      "name: (empty); purpose: (empty); template: researcher; computer: (none yet); " +
        "runtime: claude-code; folder: its own folder; instructions: (empty)",
    );
  });

  it("cuts the instructions to 300 characters", () => {
    expect(formSummary(view({ instructions: "a".repeat(300) }))).toMatch(/instructions: a{300}$/);
    expect(formSummary(view({ instructions: "a".repeat(301) }))).toMatch(/instructions: a{300}…$/);
  });

  it("reads the form's chosen folder, computer name and trimmed texts", () => {
    const form = start({ name: " Bo ", folder: "own", workdir: "~/kept" });
    expect(setupView(form, COMPUTERS)).toMatchObject({
      name: "Bo",
      computer: "Nelka's desktop",
      folder: null,
    });
    expect(setupView({ ...form, folder: "chosen" }, COMPUTERS).folder).toBe("~/kept");
  });

  it.each<[string, Partial<SetupView>, boolean, string[]]>([
    ["complete", {}, true, []],
    ["no name", { name: "" }, true, ["name"]],
    ["no computer", { computer: null }, true, ["computer"]],
    ["no computer to have", { computer: null }, false, []],
    ["nothing", { name: "", computer: null }, true, ["name", "computer"]],
  ])("review: %s", (_, fields, hasComputers, missing) => {
    const answer = review(view(fields), hasComputers);
    expect(answer).toEqual({
      form: formSummary(view(fields)),
      ready: missing.length === 0,
      missing,
    });
  });
});
