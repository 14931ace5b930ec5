import { setStorageForTests } from "../../lib/prefs/storage";
import { memoryStorage } from "../../lib/prefs/testing";
import { speech } from "../testing";
import {
  ENGINE_KEY,
  chooseEngine,
  describeEngine,
  modelSize,
  readEngineSetting,
  usableModel,
  type EngineName,
} from "./engine";

const set = (engine: EngineName, model: "base" | "small" = "base") => ({ engine, model });

describe("choosing an engine", () => {
  const none = null;
  const program = speech();
  const base = speech({ models: ["base"] });
  const small = speech({ models: ["small"] });
  const mac = speech({ whisper: false, apple: true });
  const everything = speech({ apple: true, models: ["base", "small"] });

  it.each([
    // setting, status, mode, choice
    [
      "whisper with no model downloaded → download, not cloud",
      set("whisper"),
      program,
      "fallback",
      { kind: "download", model: "base" },
    ],
    [
      "whisper with the setting's model missing uses the one that's here",
      set("whisper", "base"),
      small,
      "off",
      { kind: "whisper", model: "small" },
    ],
    [
      "whisper without the program falls back to automatic",
      set("whisper"),
      mac,
      "off",
      { kind: "apple" },
    ],
    ["cloud when the workspace has a provider", set("cloud"), base, "fallback", { kind: "cloud" }],
    [
      "cloud without a provider falls back to automatic",
      set("cloud"),
      base,
      "off",
      { kind: "whisper", model: "base" },
    ],
    ["apple when the Mac has it", set("apple"), everything, "always", { kind: "apple" }],
    [
      "automatic: a provider for every clip wins",
      set("auto"),
      everything,
      "always",
      { kind: "cloud" },
    ],
    [
      "automatic: whisper before apple",
      set("auto", "small"),
      everything,
      "fallback",
      { kind: "whisper", model: "small" },
    ],
    ["automatic: apple before cloud", set("auto"), mac, "fallback", { kind: "apple" }],
    ["automatic: cloud before a download", set("auto"), program, "fallback", { kind: "cloud" }],
    [
      "automatic: a download before nothing",
      set("auto", "small"),
      program,
      "off",
      { kind: "download", model: "small" },
    ],
    [
      "automatic with nothing at all (outside the shell)",
      set("auto"),
      none,
      "off",
      { kind: "none" },
    ],
  ] as const)("%s", (_, setting, status, mode, choice) => {
    expect(chooseEngine(setting, status, mode)).toEqual(choice);
  });

  it("a missing mode is no provider", () => {
    expect(chooseEngine(set("cloud"), null, undefined)).toEqual({ kind: "none" });
  });

  it("the usable model is the setting's when downloaded, else the first downloaded", () => {
    expect(usableModel(set("auto", "small"), everything)).toBe("small");
    expect(usableModel(set("auto", "small"), base)).toBe("base");
    expect(usableModel(set("auto"), program)).toBeNull();
    expect(usableModel(set("auto"), null)).toBeNull();
  });

  it.each([
    [{ kind: "whisper", model: "small" }, "Whisper (small)"],
    [{ kind: "apple" }, "Apple speech"],
    [{ kind: "cloud" }, "the workspace's speech-to-text"],
    [{ kind: "download", model: "base" }, "Whisper, once its model is downloaded"],
    [{ kind: "none" }, "nothing: you'd type the transcript"],
  ] as const)("describes %j as %s", (choice, text) => {
    expect(describeEngine(choice)).toBe(text);
  });
});

describe("the engine setting", () => {
  const data = new Map<string, string>();
  beforeEach(() => {
    data.clear();
    setStorageForTests(memoryStorage(data));
  });
  afterAll(() => setStorageForTests(null));

  it.each([
    ["nothing stored", null, { engine: "auto", model: "base" }],
    ["not JSON", "{nope", { engine: "auto", model: "base" }],
    ["a list", "[1]", { engine: "auto", model: "base" }],
    [
      "unknown values, each read as its default",
      '{"engine":"siri","model":"large"}',
      { engine: "auto", model: "base" },
    ],
    ["one good field kept", '{"engine":"cloud","model":7}', { engine: "cloud", model: "base" }],
    [
      "a whole setting",
      '{"engine":"whisper","model":"small"}',
      { engine: "whisper", model: "small" },
    ],
  ])("%s", (_, stored, setting) => {
    if (stored !== null) data.set(ENGINE_KEY, stored);
    expect(readEngineSetting()).toEqual(setting);
  });
});

it("model sizes show as whole megabytes of a million bytes", () => {
  expect(modelSize(147_951_465)).toBe("148 MB");
  expect(modelSize(487_601_967)).toBe("488 MB");
});
