// @vitest-environment node
import { describe, expect, it } from "vitest";
import { readProbe, readScriptLine, scriptErrorText, scriptWarningText } from "./wslLines";

describe("readScriptLine", () => {
  it.each([
    ["PM:step Downloading the gateway", { kind: "step", text: "Downloading the gateway" }],
    ["PM:step Downloading the gateway\r", { kind: "step", text: "Downloading the gateway" }],
    ["PM:warn no-claude\r", { kind: "warn", code: "no-claude" }],
    ["PM:error notfound", { kind: "error", code: "notfound" }],
    ["PM:keepalive systemd\r", { kind: "keepalive", method: "systemd" }],
    ["PM:keepalive cron", { kind: "keepalive", method: "windows-task" }],
    ["PM:connected\r", { kind: "connected" }],
    ["PM:done", { kind: "done" }],
    ["PM:user ada", { kind: "log", text: "PM:user ada" }],
    ["PM:stepping", { kind: "log", text: "PM:stepping" }],
    ["  PM:done", { kind: "log", text: "  PM:done" }],
    [
      "The installer address answered HTTP 404.\r",
      { kind: "log", text: "The installer address answered HTTP 404." },
    ],
  ])("%j", (line, expected) => {
    expect(readScriptLine(line)).toEqual(expected);
  });
});

describe("readProbe", () => {
  it("reads the user and the yes/no answers, carriage returns included", () => {
    expect(
      readProbe([
        "noise",
        "PM:user ada\r",
        "PM:systemd yes\r",
        "PM:curl no",
        "PM:python3 yes",
        "PM:claude yes\r",
      ]),
    ).toEqual({ user: "ada", systemd: true, curl: false, python3: true, claude: true });
    expect(readProbe(["PM:user ", "PM:systemd maybe"]).user).toBeNull();
  });
});

describe("script texts", () => {
  it("names the distro and keeps unknown codes", () => {
    expect(scriptErrorText("no-curl", "Ubuntu")).toBe(
      "Ubuntu doesn't have curl. Install it there (sudo apt install curl), then try again.",
    );
    expect(scriptErrorText("no-tmp", "Ubuntu")).toBe("Something went wrong in Ubuntu (no-tmp).");
    expect(scriptWarningText("odd-thing", "Ubuntu")).toBe("odd-thing");
  });
});
