import { render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import type { MessageRecord } from "../messages/types";
import type { Conversation } from "../lib/live";
import { AREAS, PROVIDER_ORDER } from "./areas";
import { AGENT_SECTIONS } from "../agents/settings/sections";
import {
  AreaClash,
  composeAreas,
  joinLiveSlots,
  wrapProviders,
  type Area,
  type Wrapper,
} from "./plug";

const view = () => null;
const message = (event?: string) =>
  ({ id: "m1", system: event ? { event } : undefined }) as unknown as MessageRecord;

function wrapper(name: string): Wrapper {
  return function Named({ children }: { children: ReactNode }) {
    return <div data-testid={name}>{children}</div>;
  };
}

describe("composing areas", () => {
  it.each<[string, Area, Area, string]>([
    [
      "a message slot",
      { name: "a", messageSlots: { statusBadge: view } },
      { name: "b", messageSlots: { statusBadge: view } },
      'message slot "statusBadge"',
    ],
    [
      "a menu entry",
      { name: "a", messageSlots: { menu: { share: () => null } } },
      { name: "b", messageSlots: { menu: { share: () => null } } },
      'message slot "menu.share"',
    ],
    [
      "a special content",
      { name: "a", messageSlots: { special: { huddle: view } } },
      { name: "b", messageSlots: { special: { huddle: view } } },
      'message slot "special.huddle"',
    ],
    [
      "a slot one area fills from a hook",
      { name: "a", messageSlots: { openFile: () => {} } },
      { name: "b", liveMessageSlots: { claims: ["openFile"], use: () => ({}) } },
      'message slot "openFile"',
    ],
    [
      "a header action",
      { name: "a", conversationSlots: { headerActions: { search: view } } },
      { name: "b", conversationSlots: { headerActions: { search: view } } },
      'conversation slot "headerActions.search"',
    ],
    [
      "a dialog",
      { name: "a", conversationSlots: { dialogs: { editRoom: view } } },
      { name: "b", conversationSlots: { dialogs: { editRoom: view } } },
      'conversation slot "dialogs.editRoom"',
    ],
    [
      "a single conversation slot",
      { name: "a", conversationSlots: { archivedBar: view } },
      { name: "b", conversationSlots: { archivedBar: view } },
      'conversation slot "archivedBar"',
    ],
    [
      "a settings page",
      { name: "a", settingsPages: { profile: view } },
      { name: "b", settingsPages: { profile: view } },
      'settings page "profile"',
    ],
    [
      "an agent section",
      { name: "a", agentSections: { tools: { view } } },
      { name: "b", agentSections: { tools: { view } } },
      'agent section "tools"',
    ],
    [
      "a provider",
      { name: "a", providers: { inbox: wrapper("a") } },
      { name: "b", providers: { inbox: wrapper("b") } },
      'provider "inbox"',
    ],
    [
      "a page",
      { name: "a", pages: { huddles: view } },
      { name: "b", pages: { huddles: view } },
      'page "huddles"',
    ],
    [
      "a sidebar slot",
      { name: "a", sidebar: { foot: view } },
      { name: "b", sidebar: { foot: view } },
      'sidebar slot "foot"',
    ],
    [
      "a sidebar entry",
      { name: "a", sidebar: { entries: { huddles: () => ({}) } } },
      { name: "b", sidebar: { entries: { huddles: () => ({}) } } },
      'sidebar entry "huddles"',
    ],
    ["an area's name", { name: "a" }, { name: "a" }, 'area "a"'],
  ])("refuses two areas claiming %s", (_, first, second, what) => {
    const compose = () => composeAreas([first, second], ["inbox"]);
    expect(compose).toThrow(AreaClash);
    expect(compose).toThrow(`Areas "a" and "${second.name}" both fill ${what}.`);
  });

  it("keeps distinct names of one map from different areas", () => {
    const composed = composeAreas(
      [
        { name: "a", conversationSlots: { headerActions: { search: view }, archivedBar: view } },
        {
          name: "b",
          conversationSlots: { headerActions: { files: view }, dialogs: { addPeople: view } },
        },
      ],
      [],
    );
    expect(Object.keys(composed.conversationSlots.headerActions!)).toEqual(["search", "files"]);
    expect(composed.conversationSlots.dialogs?.addPeople).toBe(view);
    expect(composed.conversationSlots.archivedBar).toBe(view);
  });

  it("joins footers in the areas' order and asks each area's system cards in turn", () => {
    const composed = composeAreas(
      [
        {
          name: "a",
          messageSlots: {
            footer: [() => "a1", () => "a2"],
            systemCard: (m) => (m.system?.event === "mine" ? "a's card" : undefined),
          },
        },
        {
          name: "b",
          messageSlots: { footer: [() => "b1"], systemCard: () => "b's card" },
        },
      ],
      [],
    );
    const slots = composed.messageSlots;
    expect(slots.footer?.map((item) => item(message()))).toEqual(["a1", "a2", "b1"]);
    expect(slots.systemCard?.(message("mine"))).toBe("a's card");
    expect(slots.systemCard?.(message("other"))).toBe("b's card");
  });

  it("places providers by the declared order, not the areas' order", () => {
    const composed = composeAreas(
      [
        { name: "a", providers: { inner: wrapper("inner") } },
        { name: "b", providers: { outer: wrapper("outer") } },
      ],
      ["outer", "inner"],
    );
    render(<>{wrapProviders(composed.providers, <span>content</span>)}</>);
    expect(screen.getByTestId("outer")).toContainElement(screen.getByTestId("inner"));
    expect(screen.getByTestId("inner")).toHaveTextContent("content");
  });

  it.each([
    [["a"], [], 'Provider "a" of area "x" has no place in the order.'],
    [[], ["a"], 'Provider "a" is in the order but no area gives it.'],
  ])("refuses a provider not placed, or placed and not given", (given, order, error) => {
    const providers = Object.fromEntries(given.map((name) => [name, wrapper(name)]));
    expect(() => composeAreas([{ name: "x", providers }], order)).toThrow(error);
  });

  it("lists the fetches of lazy settings pages, agent sections and marks for idle time", () => {
    const lazy = (name: string) => Object.assign(() => null, { preload: async () => name });
    const [page, plainPage, section, mark] = [lazy("page"), view, lazy("section"), lazy("mark")];
    const composed = composeAreas(
      [
        { name: "a", settingsPages: { one: page, two: plainPage } },
        { name: "b", agentSections: { s: { view: section, useMark: mark }, plain: { view } } },
      ],
      [],
    );
    expect(composed.idle).toEqual([page.preload, section.preload, mark.preload]);
  });

  it("lists the fetches of lazy pages, hosts and sidebar parts too", () => {
    const lazy = (name: string) => Object.assign(() => null, { preload: async () => name });
    const [page, host, foot, marker] = [lazy("page"), lazy("host"), lazy("foot"), lazy("marker")];
    const composed = composeAreas(
      [
        { name: "a", pages: { huddles: page }, hosts: [host, view] },
        { name: "b", sidebar: { foot, roomMarker: marker, memberBadge: view } },
      ],
      [],
    );
    expect(composed.idle).toEqual([page.preload, host.preload, foot.preload, marker.preload]);
    expect(composed.pages.huddles).toBe(page);
    expect(composed.sidebar).toEqual({ foot, roomMarker: marker, memberBadge: view });
  });

  it("adds what hooks give after the static slots, and refuses what a hook didn't claim", () => {
    const live = [
      { claims: ["footer", "menu.continueIn"] as const, use: () => ({}) },
      { claims: ["openFile"] as const, use: () => ({}) },
    ];
    const statics = { footer: [() => "static"] };
    const openFile = () => {};
    const joined = joinLiveSlots(statics, live, [
      { footer: [() => "live"], menu: { continueIn: () => null } },
      { openFile },
    ]);
    expect(joined.footer?.map((item) => item(message()))).toEqual(["static", "live"]);
    expect(joined.openFile).toBe(openFile);
    expect(joined.menu?.continueIn).toBeDefined();
    // A hook leaving a claimed slot empty is fine (previews switched off).
    expect(() => joinLiveSlots({}, live, [{}, { openFile: undefined }])).not.toThrow();
    expect(() => joinLiveSlots({}, live, [{ working: () => true }, {}])).toThrow(
      'A live message slot filled "working" without claiming it.',
    );
  });
});

describe("the workspace's areas", () => {
  const composed = composeAreas(AREAS, PROVIDER_ORDER);

  it("compose without clashes, with every provider placed", () => {
    expect(composed.providers).toHaveLength(PROVIDER_ORDER.length);
  });

  it("fill only sections the table has, and every one of them", () => {
    const table = AGENT_SECTIONS.map((s) => s.id);
    const filled = composed.agentSections.filter(([, s]) => s.view).map(([id]) => id);
    expect(filled.filter((id) => !table.includes(id))).toEqual([]);
    expect(table.filter((id) => !filled.includes(id))).toEqual([]);
  });

  it("give the conversation view the header actions and dialogs of rooms, messages, search and huddles", () => {
    const slots = composed.conversationSlots;
    expect(Object.keys(slots.headerActions ?? {}).sort()).toEqual(
      [
        "automations",
        "dmActions",
        "files",
        "huddle",
        "meeting",
        "pinned",
        "roomMenu",
        "search",
      ].sort(),
    );
    expect(Object.keys(slots.dialogs ?? {}).sort()).toEqual(
      ["addPeople", "editRoom", "roomDetails", "serviceFollow"].sort(),
    );
    const conversation = { id: "c1" } as Conversation;
    expect(slots.archivedBar?.(conversation)).toBeTruthy();
  });
});
