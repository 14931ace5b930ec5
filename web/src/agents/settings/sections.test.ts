// @vitest-environment node
import {
  AGENT_SECTIONS,
  createAgentSections,
  sectionVisible,
  type AgentSection,
  type SectionViewer,
} from "./sections";

const section = (id: string) => AGENT_SECTIONS.find((s) => s.id === id)!;

const user: SectionViewer = {
  owns: false,
  uses: true,
  manages: false,
  actsAsOwner: false,
  maintains: false,
  premade: false,
  features: ["usage", "voice", "agent-ownership", "agent-configs"],
};
const manager: SectionViewer = { ...user, manages: true };
const owner: SectionViewer = { ...manager, owns: true, actsAsOwner: true };

describe("the agent's sections", () => {
  it("keeps the page's order", () => {
    expect(AGENT_SECTIONS.map((s) => s.id)).toEqual([
      "overview",
      "runs-on",
      "abilities",
      "tools",
      "inherits",
      "sharing",
      "ownership",
      "versions",
      "calls",
      "memory",
      "activity",
      "usage",
    ]);
  });

  it.each<[string, string, SectionViewer, boolean]>([
    ["usage", "a manager", manager, true],
    ["usage", "someone who only uses it", user, false],
    ["usage", "a manager without the feature", { ...manager, features: [] }, false],
    ["overview", "someone who only uses it", user, true],
    ["inherits", "someone who only uses it", user, false],
    ["sharing", "a manager who isn't the owner", manager, false],
    ["sharing", "the owner", owner, true],
    ["ownership", "a maintainer", { ...manager, maintains: true }, true],
    ["ownership", "a manager by share", manager, false],
    ["ownership", "the owner of a premade agent", { ...owner, premade: true }, false],
    ["versions", "a manager of a premade agent", { ...manager, premade: true }, false],
    ["versions", "someone who only uses it", user, false],
    [
      "versions",
      "a user of one that shares its configuration",
      { ...user, sharesConfig: true },
      true,
    ],
    ["calls", "anyone without voice", { ...owner, features: ["usage"] }, false],
  ])("%s for %s: %s", (id, _, viewer, shown) => {
    expect(sectionVisible(section(id), viewer)).toBe(shown);
  });

  it("fills views in place, keeps the list until it changes, and undoes only its own", () => {
    const sections = createAgentSections();
    const first = sections.list();
    const heard = vi.fn();
    sections.subscribe(heard);
    expect(sections.list()).toBe(first);

    const View = () => null;
    const Other = () => null;
    const undo = sections.register("usage", { view: View, label: "Costs", audience: "owner" });
    const usage = sections.list().find((s) => s.id === "usage") as AgentSection;
    expect(usage).toEqual({ ...section("usage"), view: View });
    expect(sections.list().map((s) => s.id)).toEqual(first.map((s) => s.id));
    expect(heard).toHaveBeenCalledTimes(1);

    const undoOther = sections.register("usage", { view: Other });
    undo();
    expect(sections.list().find((s) => s.id === "usage")?.view).toBe(Other);
    undoOther();
    expect(sections.list().find((s) => s.id === "usage")?.view).toBeUndefined();

    const mark = () => ({ text: "24" });
    sections.register("memory", { view: View, useMark: mark, label: "Memories" });
    expect(sections.list().find((s) => s.id === "memory")).toEqual({
      ...section("memory"),
      view: View,
      useMark: mark,
    });

    sections.register("extra", { view: View, label: "Extra" });
    expect(sections.list().at(-1)).toMatchObject({
      id: "extra",
      label: "Extra",
      audience: "everyone",
    });
  });
});
