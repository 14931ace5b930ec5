import { testEnv } from "../testing";
import type { CommandEnvironment, ReadResult } from "../types";
import { COMMAND_ORDER } from "../names";
import { BUILTINS } from "./index";

const at = (month: number, day: number, hour = 0, minute = 0) =>
  new Date(2026, month - 1, day, hour, minute);

const env = testEnv({
  members: [
    { id: "m-me", handle: "ada", name: "Ada Quist", kind: "human" },
    { id: "m-nelka", handle: "nelka", name: "Nelka Dev", kind: "human" },
    { id: "m-joren", handle: "joren", name: "Joren Vale", kind: "human" },
    { id: "a-scout", handle: "scout", name: "Scout", kind: "agent" },
  ],
});

function read(name: string, args: string, overrides: Partial<CommandEnvironment> = {}) {
  const command = BUILTINS.find((c) => c.name === name);
  if (!command) throw new Error(`no /${name}`);
  const line = `/${name} ${args}`;
  return command.read(args, { ...env, ...overrides }, { markdown: line, plain: line });
}

const value = (result: ReadResult<unknown>) => {
  if (!result.ok) throw new Error(`refused: ${result.error}`);
  return result.value as Record<string, unknown>;
};
const error = (result: ReadResult<unknown>) => (result.ok ? null : result.error);

describe("the built-ins", () => {
  it("are all forty-seven, in catalogue order, with their aliases and icons", () => {
    expect(BUILTINS.map((c) => c.name)).toEqual(COMMAND_ORDER);
    const aliases = Object.fromEntries(BUILTINS.map((c) => [c.name, c.aliases]));
    expect(aliases).toMatchObject({
      todo: ["task"],
      remind: ["reminder"],
      attach: ["file"],
      help: ["commands"],
    });
    expect(BUILTINS.every((c) => c.source === "builtin" && c.icon)).toBe(true);
  });

  it.each(["mute", "unmute", "attach", "leave", "pin"])("/%s refuses anything after it", (name) => {
    expect(error(read(name, "now"))).toBe(`/${name} doesn't take anything after it.`);
    expect(error(read(name, ""))).toBeNull();
  });
});

describe("/todo", () => {
  it("reads a title, one assignee and a due date at the end", () => {
    const v = value(read("todo", "Review the PR @nelka by tomorrow 5pm"));
    expect(v.title).toBe("Review the PR");
    expect((v.assignee as { id: string }).id).toBe("m-nelka");
    expect(v.due).toEqual({ at: at(10, 15, 17), hasTime: true });

    const own = value(read("todo", "Send the invoice @ada Fri"));
    expect(own.assignee).toBeNull();
    expect(own.due).toEqual({ at: at(10, 16), hasTime: false });
    expect(value(read("todo", "")).title).toBe("");
  });

  it.each([
    ["call @nelka @joren", "A to-do goes to one person or agent: mention just one."],
    ["call @nobody", "No one here is called @nobody."],
    ["x".repeat(501), "That's long for a to-do: keep it under 500 characters."],
  ])("refuses %s", (args, sentence) => {
    expect(error(read("todo", args))).toBe(sentence);
  });
});

describe("/remind", () => {
  it.each([
    ["me tomorrow 9am to call the bank", null, at(10, 15, 9), "call the bank"],
    ["me to stretch in 2h", null, at(10, 14, 12), "stretch"],
    ["@joren Fri to send the slides", "m-joren", at(10, 16, 9), "send the slides"],
    ["@ada Fri - lunch", null, at(10, 16, 9), "lunch"],
    ["me about the report on Mon", null, at(10, 19, 9), "the report"],
  ])("reads %s", (args, who, when, text) => {
    const v = value(read("remind", args));
    expect((v.who as { id: string } | null)?.id ?? null).toBe(who);
    expect(v.at).toEqual(when);
    expect(v.text).toBe(text);
  });

  it.each([
    ["", "Who and when? /remind me tomorrow 9am to send the invoice"],
    ["tomorrow call", "Start with me or @someone: /remind me Fri to send the invoice"],
    ["@nobody Fri x", "No one here is called @nobody."],
    ["me tomorrow 9am", "Remind about what? /remind me tomorrow 9am to send the invoice"],
    [
      "me call the bank",
      "When? Try tomorrow 9am, Fri, in 2h or Oct 25: /remind me Fri to send the invoice",
    ],
    ["me today 8am to call", "That time has passed. Pick a time ahead."],
  ])("refuses %j", (args, sentence) => {
    expect(error(read("remind", args))).toBe(sentence);
  });
});

describe("/status", () => {
  it.each([
    ["🗓️ In a meeting until 3pm", "🗓️", "In a meeting", at(10, 14, 15), true],
    ["🤒 Out sick for 2d", "🤒", "Out sick", at(10, 16), false],
    [":palm_tree: On leave till Fri", ":palm_tree:", "On leave", at(10, 16), false],
    ["🇳🇱 Home", "🇳🇱", "Home", null, null],
    ["Out for lunch", null, "Out for lunch", null, null],
    ["Back for 2 days because", null, "Back for 2 days because", null, null],
  ])("reads %s", (args, emoji, text, until, hasTime) => {
    const v = value(read("status", args));
    expect(v).toMatchObject({ clear: false, emoji, text });
    expect(v.until).toEqual(until ? { at: until, hasTime } : null);
  });

  it.each(["clear", "OFF", "none", "reset"])("clears with %s", (word) => {
    expect(value(read("status", word))).toEqual({ clear: true });
  });

  it.each([
    ["", "Say what: /status 🌴 On leave until Fri, or /status clear"],
    ["🌴", null],
    [
      "🌴 until someday",
      "I couldn't read “someday” as a time. Try until 5pm, until Fri or for 2h.",
    ],
    ["until 5pm", "Add an emoji or some words: /status 🗓️ In a meeting until 3pm"],
    ["x".repeat(101), "A status is up to 100 characters."],
    ["Busy until 9am", null],
    ["Busy until yesterday", "That time has passed."],
  ])("checks %j", (args, sentence) => {
    expect(error(read("status", args))).toBe(sentence);
  });
});

describe("/away", () => {
  it.each([
    ['until Mon "Back Tuesday"', at(10, 19), "Back Tuesday"],
    ["2h", at(10, 14, 12), ""],
    ["until Fri 5pm", at(10, 16, 17), ""],
    ['"Off sick" for 2d', at(10, 16), "Off sick"],
    ["on holiday until 21 oct", at(10, 21), "on holiday"],
  ])("reads %s", (args, until, note) => {
    expect(value(read("away", args))).toEqual({ at: until, note });
  });

  it.each([
    ["until whenever", "Until when? Try /away until Mon, /away until Fri 5pm or /away 2d."],
    ["", 'Until when? /away until Mon "Back Tuesday"'],
    ['"back soon"', 'Until when? /away until Mon "Back Tuesday"'],
    ["until today", "That's already passed. Pick a time ahead."],
    [`2h "${"x".repeat(101)}"`, "Keep the note under 100 characters."],
  ])("refuses %j", (args, sentence) => {
    expect(error(read("away", args))).toBe(sentence);
  });
});

describe("/notify and /clip", () => {
  it.each([
    ["all", "all"],
    ["Everything", "all"],
    ["mentions", "mentions"],
    ["mention", "mentions"],
    ["@", "mentions"],
    ["off", "off"],
    ["nothing", "off"],
    ["none", "off"],
    ["mute", "off"],
  ])("notify reads %s as %s", (args, level) => {
    expect(value(read("notify", args))).toBe(level);
  });

  it.each(["", "loud"])("notify refuses %j", (args) => {
    expect(error(read("notify", args))).toBe(
      "Pick one: /notify all, /notify mentions or /notify off",
    );
  });

  it.each([
    ["", "voice"],
    ["voice", "voice"],
    ["audio", "voice"],
    ["video", "video"],
    ["Camera", "video"],
  ])("clip reads %j as %s", (args, mode) => {
    expect(value(read("clip", args))).toBe(mode);
  });

  it("clip refuses anything else", () => {
    expect(error(read("clip", "screen"))).toBe(
      "/clip records a voice clip, /clip video a video one.",
    );
  });
});

describe("/poll", () => {
  it.each([
    ["", "", []],
    ["Ship Friday? Yes, No", "Ship Friday?", ["Yes", "No"]],
    ['"Where for lunch?" "Pizza" "Sushi" "Tacos"', "Where for lunch?", ["Pizza", "Sushi", "Tacos"]],
    ["“Lunch?” Pizza Sushi", "Lunch?", ["Pizza", "Sushi"]],
    ['"Lunch?" Pad thai | Sushi', "Lunch?", ["Pad thai", "Sushi"]],
    ["Ship Friday? Yes | no | YES", "Ship Friday?", ["Yes", "no"]],
    ["Which day works best", "Which day works best", []],
  ])("reads %j", (args, question, options) => {
    expect(value(read("poll", args))).toEqual({ question, options });
  });

  it.each([
    [`${"q".repeat(301)}?`, "Keep the question under 300 characters."],
    [
      `Q? ${Array.from({ length: 11 }, (_, i) => `a${i}`).join(", ")}`,
      "A poll starts with up to 10 answers.",
    ],
    [`Q? ${"a".repeat(101)}, b`, "Keep each answer under 100 characters."],
  ])("refuses %#", (args, sentence) => {
    expect(error(read("poll", args))).toBe(sentence);
  });
});

describe("/schedule", () => {
  const schedule = (markdown: string) => {
    const command = BUILTINS.find((c) => c.name === "schedule")!;
    const plain = markdown.replace(/\\(.)/g, "$1");
    const args = plain.replace(/^\/schedule\s*/, "");
    return command.read(args, env, { markdown, plain });
  };

  it.each([
    ["/schedule tomorrow 9am Standup in 5 minutes", at(10, 15, 9), "Standup in 5 minutes"],
    ["/schedule Fri 5pm The weekly notes are up", at(10, 16, 17), "The weekly notes are up"],
    ["/schedule Fri Weekly notes", at(10, 16, 9), "Weekly notes"],
    ["/schedule The **notes** are up at 5pm", at(10, 14, 17), "The **notes** are up"],
    ["/schedule tomorrow 9am 2\\*3 is\n\n- six", at(10, 15, 9), "2\\*3 is\n\n- six"],
    ["/schedule 9am", null, null],
  ])("cuts the message from the typed Markdown: %j", (typed, when, body) => {
    const result = schedule(typed);
    if (!when) {
      expect(error(result)).toBe("What should it say? /schedule tomorrow 9am Standup in 5 minutes");
      return;
    }
    expect(value(result)).toEqual({ at: when, body });
  });

  it.each([
    [
      "/schedule Standup",
      "When? /schedule tomorrow 9am Standup in 5 minutes, or /schedule Fri 5pm Weekly notes are up",
    ],
    ["/schedule today 8am Standup", "That time has passed. Pick a time ahead."],
  ])("refuses %j", (typed, sentence) => {
    expect(error(schedule(typed))).toBe(sentence);
  });
});

describe("room commands", () => {
  it.each([
    ["", "What's it about? /topic Launch planning"],
    ["x".repeat(81), "A topic is up to 80 characters."],
  ])("topic refuses %j", (args, sentence) => {
    expect(error(read("topic", args))).toBe(sentence);
  });

  it.each([
    ["Launch Planning", "launch-planning"],
    ["#Design", "design"],
    ["q4  plans", "q4-plans"],
  ])("rename reads %j as %s", (args, name) => {
    expect(value(read("rename", args))).toBe(name);
  });

  it.each([
    ["", "To what? /rename launch-planning"],
    ["-launch", "Room names are lowercase letters, numbers and dashes, up to 40."],
    ["a".repeat(41), "Room names are lowercase letters, numbers and dashes, up to 40."],
    ["café", "Room names are lowercase letters, numbers and dashes, up to 40."],
  ])("rename refuses %j", (args, sentence) => {
    expect(error(read("rename", args))).toBe(sentence);
  });

  it("invite reads mentions once each, and agents only in a private room", () => {
    const ids = (args: string, privateRoom = false) =>
      (value(read("invite", args, { privateRoom })) as unknown as { id: string }[]).map(
        (m) => m.id,
      );
    expect(ids("@nelka @joren, @NELKA")).toEqual(["m-nelka", "m-joren"]);
    expect(ids("@scout", true)).toEqual(["a-scout"]);
    expect(error(read("invite", "@scout"))).toBe(
      "@scout is an agent: agents don't join rooms, they're mentioned.",
    );
    expect(error(read("invite", ""))).toBe("Who? /invite @nelka @joren");
    expect(error(read("invite", "@nelka and joren"))).toBe(
      "Name people with @: /invite @nelka @joren",
    );
    expect(error(read("invite", "@nobody"))).toBe("No one here is called @nobody.");
  });
});

describe("/export and /dnd", () => {
  it.each([
    ["", null, null],
    ["thread", "thread", null],
    ["room since Mon", "room", at(10, 12)],
    ["chat since 9am", "room", at(10, 14, 9)],
    ["since 21 oct", null, new Date(2025, 9, 21)],
  ])("export reads %j", (args, scope, since) => {
    expect(value(read("export", args))).toEqual({ scope, since });
  });

  it("export refuses what isn't a time", () => {
    expect(error(read("export", "room since whenever"))).toBe(
      "I couldn't read “whenever” as a time. Try /export thread, /export room since Mon or /export since 9am.",
    );
  });

  it.each([
    ["", at(10, 14, 11)],
    ["2h", at(10, 14, 12)],
    ["for 2 hours", at(10, 14, 12)],
    ["until 5pm", at(10, 14, 17)],
    ["until tomorrow", at(10, 15, 9)],
    ["till tomorrow 8am", at(10, 15, 8)],
  ])("dnd reads %j", (args, until) => {
    expect(value(read("dnd", args))).toEqual({ off: false, at: until });
  });

  it.each(["off", "Stop", "end", "clear"])("dnd turns off with %s", (word) => {
    expect(value(read("dnd", word))).toEqual({ off: true });
  });

  it.each([
    ["a while", "For how long? /dnd 1h, /dnd until 5pm, /dnd until tomorrow 9am, or /dnd off"],
    ["until 9am", null],
    ["until today", "That time has passed. Pick a time ahead."],
  ])("dnd checks %j", (args, sentence) => {
    expect(error(read("dnd", args))).toBe(sentence);
  });
});
