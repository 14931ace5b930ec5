// @vitest-environment node
import {
  ACP_COMMAND_MISSING,
  PICK_COMPUTER,
  createBody,
  newWizardForm,
  ownComputers,
  stepErrors,
  stepOfErrors,
  withComputer,
  withDefaults,
  withPurpose,
  withRuntime,
  withTemplate,
  wizardHandle,
  type WizardForm,
} from "./form";
import { suggestedTemplate } from "./suggest";
import { CODEX_BOX, DESKTOP, LAPTOP, TEMPLATES, computer } from "./testing";

const form = (fields: Partial<WizardForm> = {}): WizardForm => ({
  ...newWizardForm([DESKTOP]),
  ...fields,
});

describe("suggestedTemplate", () => {
  it.each([
    ["Research and release notes", "researcher"],
    ["TRACK competitors", "researcher"],
    // The researcher rule comes first, whatever comes first in the text.
    ["Fix what readers report", "researcher"],
    ["Review pull requests", "repo_helper"],
    ["QA for the app", "repo_helper"],
    ["Keeps CI green", "repo_helper"],
    ["ci", "repo_helper"],
    ["Fix bugs in our API", "builder"],
    ["Frontend", "builder"],
    // "ci" inside a word is no CI: "decide" gives nothing, "social" neither.
    ["Decide", null],
    ["Social posts", null],
    ["", null],
    ["Scheduling", null],
  ])("%j suggests %s", (purpose, template) => {
    expect(suggestedTemplate(purpose)).toBe(template);
  });
});

describe("the form's start", () => {
  it("preselects a given computer of theirs, else their first, with its runtime", () => {
    expect(newWizardForm([DESKTOP, LAPTOP], "g-lap").gatewayId).toBe("g-lap");
    expect(newWizardForm([DESKTOP, LAPTOP], "someone-elses").gatewayId).toBe("g-desk");
    const codex = newWizardForm([CODEX_BOX]);
    expect([codex.gatewayId, codex.runtime]).toEqual(["g-codex", "codex"]);
    const none = newWizardForm([]);
    expect([none.gatewayId, none.runtime, none.template]).toEqual([
      null,
      "claude-code",
      "researcher",
    ]);
  });

  it("lists only the viewer's computers, online first, then by name", () => {
    const gateways = [
      LAPTOP,
      computer({ id: "z", name: "Zed", ownerMemberId: "other" }),
      computer({ id: "b", name: "Basement" }),
      DESKTOP,
    ];
    expect(ownComputers(gateways, "me").map((c) => c.id)).toEqual(["b", "g-desk", "g-lap"]);
    expect(ownComputers(gateways, undefined)).toEqual([]);
  });
});

describe("runtime and computer changes", () => {
  it("clears the model on another runtime and keeps it on the same one", () => {
    const start = form({ model: "opus" });
    expect(withRuntime(start, "claude-code", DESKTOP).model).toBe("opus");
    const codex = withRuntime(start, "codex", DESKTOP);
    expect([codex.runtime, codex.model]).toEqual(["codex", ""]);
  });

  it("runs ACP headless with the first agent its computer found, else an empty command", () => {
    const acp = withRuntime(form({ sessionMode: "visible" }), "acp", DESKTOP);
    expect(acp.sessionMode).toBe("headless");
    expect(acp.acp).toEqual({ preset: "gemini", command: "gemini", args: ["--acp"] });
    expect(withRuntime(form(), "acp", CODEX_BOX).acp).toEqual({
      preset: null,
      command: "",
      args: [],
    });
    // Back on ACP later, the command chosen before is still there.
    const away = withRuntime(acp, "codex", DESKTOP);
    expect(
      withRuntime({ ...away, acp: { command: "mine", args: [] } }, "acp", DESKTOP).acp,
    ).toEqual({ command: "mine", args: [] });
  });

  it("takes the runtime of another computer and forgets the old one's defaults", () => {
    const moved = withComputer(form({ defaultsFrom: "g-desk", model: "opus" }), CODEX_BOX);
    expect([moved.gatewayId, moved.runtime, moved.model, moved.defaultsFrom]).toEqual([
      "g-codex",
      "codex",
      "",
      null,
    ]);
  });
});

describe("templates, defaults and the purpose", () => {
  const defaults = {
    template: "builder",
    accessLevel: "edit" as const,
    commandGroups: ["tests"],
    web: false,
    inherit: {
      instructions: false,
      settingsRules: false,
      mcpServers: [],
      skills: "none" as const,
      plugins: "all" as const,
      commands: false,
      subagents: false,
    },
  };

  it("follows the computer's defaults unless the template was chosen by hand", () => {
    const followed = withDefaults(form(), "g-desk", defaults);
    expect(followed).toMatchObject({ ...defaults, defaultsFrom: "g-desk" });
    const byHand = withTemplate(form(), "repo_helper", TEMPLATES);
    expect(withDefaults(byHand, "g-desk", defaults)).toBe(byHand);
    // An answer for a computer no longer chosen, or no defaults, changes nothing.
    expect(withDefaults(form(), "g-lap", defaults).defaultsFrom).toBeNull();
    expect(withDefaults(form(), "g-desk", null).defaultsFrom).toBeNull();
  });

  it("applies the suggested template only while nothing else decided it", () => {
    const suggested = withPurpose(form(), "Fix bugs", TEMPLATES);
    expect(suggested).toMatchObject({ template: "builder", accessLevel: "edit", web: true });
    expect(suggested.templateByHand).toBe(false);
    // A later purpose suggests again.
    expect(withPurpose(suggested, "Review PRs", TEMPLATES).template).toBe("repo_helper");
    const byHand = withTemplate(form(), "custom", TEMPLATES);
    expect(withPurpose(byHand, "Fix bugs", TEMPLATES).template).toBe("custom");
    const fromComputer = withDefaults(form(), "g-desk", defaults);
    expect(withPurpose(fromComputer, "Research", TEMPLATES).template).toBe("builder");
    // A suggestion the catalogue doesn't have is left alone.
    expect(withPurpose(form(), "Fix bugs", []).template).toBe("researcher");
  });
});

describe("the handle", () => {
  it("follows the name until typed, avoiding the workspace's handles", () => {
    expect(wizardHandle(form({ name: "Ünïcode Bot!" }), ["scout"])).toBe("unicode-bot");
    expect(wizardHandle(form({ name: "Scout" }), ["scout"])).toBe("scout-2");
    expect(wizardHandle(form({ name: "" }), [])).toBe("");
    const typed = form({ name: "Scout", handle: " @Scouty", handleTyped: true });
    expect(wizardHandle(typed, ["scouty"])).toBe("scouty");
  });
});

describe("stepErrors", () => {
  it.each<[string, Parameters<typeof stepErrors>, object]>([
    ["no name", ["purpose", form({ name: "  " }), true], { name: "Give it a name." }],
    ["a name", ["purpose", form({ name: "Bo" }), true], {}],
    ["no computer", ["where", form({ gatewayId: null }), true], { computer: PICK_COMPUTER }],
    ["no computer to pick", ["where", form({ gatewayId: null }), false], {}],
    [
      "ACP without a command",
      ["where", form({ runtime: "acp", acp: { command: " ", args: [] } }), true],
      { general: ACP_COMMAND_MISSING },
    ],
    [
      "ACP with one",
      ["where", form({ runtime: "acp", acp: { command: "x", args: [] } }), true],
      {},
    ],
    ["review", ["review", form(), true], {}],
  ])("%s", (_, args, errors) => {
    expect(stepErrors(...args)).toEqual(errors);
  });

  it("sends name and handle errors to the first step and computer errors to the second", () => {
    expect(stepOfErrors({ handle: "taken" })).toBe("purpose");
    expect(stepOfErrors({ name: "x" })).toBe("purpose");
    expect(stepOfErrors({ computer: "gone" })).toBe("where");
    expect(stepOfErrors({ general: "no" })).toBeNull();
  });
});

describe("createBody", () => {
  it("sends the settings, with no handle unless typed and no folder unless chosen", () => {
    const body = createBody(
      form({ name: "  Bo ", purpose: " Docs ", instructions: "  Be kind\n", workdir: "~/x" }),
    );
    expect(body).toEqual({
      name: "Bo",
      purpose: "Docs",
      instructions: "  Be kind\n",
      gatewayId: "g-desk",
      accessLevel: "read_only",
      model: "",
      sessionMode: "headless",
      sessionAccess: false,
      starters: [],
      runtime: "claude-code",
      acp: null,
      permissionMode: "deny",
      template: "researcher",
      commandGroups: ["git-read", "gh-read"],
      web: true,
      inherit: newWizardForm([]).inherit,
    });
  });

  it("sends a typed handle without its @ and a chosen folder trimmed", () => {
    const body = createBody(
      form({
        name: "Bo",
        handle: "@Bo-Bot ",
        handleTyped: true,
        folder: "chosen",
        workdir: " ~/code/api ",
      }),
    );
    expect(body).toMatchObject({ handle: "bo-bot", workdir: "~/code/api" });
    // Typed then emptied: the server picks one.
    expect(createBody(form({ name: "Bo", handleTyped: true, handle: " " }))).not.toHaveProperty(
      "handle",
    );
  });

  it("sends the ACP command only for ACP", () => {
    const acp = form({
      runtime: "acp",
      acp: { preset: null, command: " my-agent ", args: ["--acp"] },
    });
    expect(createBody(acp).acp).toEqual({ preset: null, command: "my-agent", args: ["--acp"] });
    expect(createBody({ ...acp, runtime: "codex" }).acp).toBeNull();
  });
});
