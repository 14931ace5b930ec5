import { daysLabel, describeKeepAwake, deviceWord, keepAwakeMinutes } from "./keepAwakeText";

// Wednesday 14 October 2026, 15:20 local time.
const NOW = new Date(2026, 9, 14, 15, 20);
const at = (day: number, hour: number, minute = 0) =>
  new Date(2026, 9, day, hour, minute).getTime();

function schedule(over: Record<string, unknown>) {
  return {
    id: "s",
    name: "",
    days: [0, 1, 2, 3, 4, 5, 6],
    start: "09:00",
    end: "17:00",
    enabled: true,
    ...over,
  };
}

function idle(schedules: unknown[]) {
  return {
    active: false,
    heldBackByBattery: false,
    reason: null,
    settings: { once: null, schedules },
  };
}

const describe_ = (state: unknown, device = "computer") =>
  describeKeepAwake(state, NOW, device, "en-US");

describe("describeKeepAwake", () => {
  it.each([
    [
      "held back by battery, whatever the reason",
      { active: false, heldBackByBattery: true, reason: { kind: "once", until: null } },
      [
        "Waiting for power",
        "On battery, this computer sleeps as usual. Plug it in to keep it awake.",
        "held",
      ],
    ],
    [
      "a one-off request without an end",
      { active: true, reason: { kind: "once", until: null } },
      ["Awake until you turn it off", "This computer won't sleep on its own.", "on"],
    ],
    [
      "a one-off request ending today",
      { active: true, reason: { kind: "once", until: at(14, 18, 30) } },
      ["Awake until 6:30 PM", "Then it sleeps as usual again.", "on"],
    ],
    [
      "a one-off request ending tomorrow",
      { active: true, reason: { kind: "once", until: at(15, 8) } },
      ["Awake until tomorrow 8:00 AM", "Then it sleeps as usual again.", "on"],
    ],
    [
      "a one-off request ending later in the week",
      { active: true, reason: { kind: "once", until: at(17, 8) } },
      ["Awake until Sat 8:00 AM", "Then it sleeps as usual again.", "on"],
    ],
    [
      "a schedule",
      { active: true, reason: { kind: "schedule", id: "a", name: "Nightly", end: "06:00" } },
      ["Awake · Nightly", "Until 6:00 AM, as scheduled.", "on"],
    ],
    [
      "a schedule without a name and with an unreadable end",
      { active: true, reason: { kind: "schedule", id: "a", name: "", end: "late" } },
      ["Awake · schedule", "Until late, as scheduled.", "on"],
    ],
    [
      "one agent at work",
      { active: true, reason: { kind: "agents", working: 1 } },
      ["Awake while agents work", "Because an agent is working on this computer.", "on"],
    ],
    [
      "three agents at work",
      { active: true, reason: { kind: "agents", working: 3 } },
      ["Awake while agents work", "Because 3 agents are working on this computer.", "on"],
    ],
    [
      "a reason whose hold failed is not awake",
      { active: false, reason: { kind: "once", until: null }, settings: { schedules: [] } },
      ["Sleeps as usual", "Nothing is keeping this computer awake.", "off"],
    ],
    ["nothing at all", null, ["Sleeps as usual", "Nothing is keeping this computer awake.", "off"]],
  ])("%s", (_, state, [title, detail, tone]) => {
    expect(describe_(state)).toEqual({ title, detail, tone });
  });

  it("puts the device word in every sentence that names the computer", () => {
    expect(describe_({ heldBackByBattery: true }, "Mac").detail).toBe(
      "On battery, this Mac sleeps as usual. Plug it in to keep it awake.",
    );
    expect(describe_({ active: true, reason: { kind: "once", until: null } }, "PC").detail).toBe(
      "This PC won't sleep on its own.",
    );
    expect(describe_(idle([]), "Mac").detail).toBe("Nothing is keeping this Mac awake.");
  });

  it.each([
    [
      "an evening start today reads tonight",
      [schedule({ days: [0, 1, 2, 3, 4], start: "22:00", end: "06:00" })],
      "Next: Weekdays tonight at 10:00 PM.",
    ],
    [
      "an afternoon start today reads today",
      [schedule({ name: "Build", start: "16:00" })],
      "Next: Build today at 4:00 PM.",
    ],
    ["tomorrow", [schedule({ days: [3], start: "09:00" })], "Next: Thu tomorrow at 9:00 AM."],
    [
      "a later day uses its weekday",
      [schedule({ days: [5, 6], start: "10:30" })],
      "Next: Weekends Sat at 10:30 AM.",
    ],
    [
      "today's start already passed: next week",
      [schedule({ days: [2], start: "09:00" })],
      "Next: Wed Wed at 9:00 AM.",
    ],
    [
      "hours written loosely still count",
      [schedule({ name: "Loose", days: [2], start: " 21:5 " })],
      "Next: Loose tonight at 9:05 PM.",
    ],
    [
      "the earliest start over all schedules",
      [
        schedule({ name: "Late", days: [3], start: "20:00" }),
        schedule({ name: "Early", days: [3], start: "07:00" }),
      ],
      "Next: Early tomorrow at 7:00 AM.",
    ],
    [
      "a tie goes to the earlier schedule",
      [
        schedule({ name: "First", days: [3], start: "07:00" }),
        schedule({ name: "Second", days: [3], start: "07:00" }),
      ],
      "Next: First tomorrow at 7:00 AM.",
    ],
    [
      "disabled schedules, bad times, no days and days past Sunday never start",
      [
        schedule({ name: "Off", enabled: false }),
        schedule({ name: "Bad start", start: "25:00" }),
        schedule({ name: "Bad end", end: "noon" }),
        schedule({ name: "Empty", days: [] }),
        schedule({ name: "Eighth", days: [7, 9] }),
      ],
      "Nothing is keeping this computer awake.",
    ],
  ])("the next schedule: %s", (_, schedules, detail) => {
    expect(describe_(idle(schedules))).toEqual({ title: "Sleeps as usual", detail, tone: "off" });
  });
});

describe("daysLabel", () => {
  it.each([
    [[0, 1, 2, 3, 4, 5, 6], "Every day"],
    [[4, 3, 2, 1, 0], "Weekdays"],
    [[6, 5], "Weekends"],
    [[], "No days"],
    [[2, 0, 2], "Mon, Wed"],
    [[0, 1, 2, 3], "Mon, Tue, Wed, Thu"],
  ])("%j reads %s", (days, label) => {
    expect(daysLabel(days)).toBe(label);
  });
});

describe("keepAwakeMinutes", () => {
  it.each([
    ["08:00", 480],
    ["8:0", 480],
    [" 7:05 ", 425],
    ["23:59", 1439],
    ["+8:+05", 485],
    ["24:00", null],
    ["12:60", null],
    ["8", null],
    ["8:", null],
    [":30", null],
    ["8:05:00", null],
    ["8 :05", null],
    ["-1:00", null],
    [null, null],
  ])("%j gives %j", (text, minutes) => {
    expect(keepAwakeMinutes(text)).toBe(minutes);
  });
});

describe("deviceWord", () => {
  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15", "Mac"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36", "PC"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "computer"],
  ])("%s is a %s", (ua, word) => {
    expect(deviceWord(ua)).toBe(word);
  });
});
