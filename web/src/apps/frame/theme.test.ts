// @vitest-environment node
import { plainColour, themeMode, themeTokens } from "./theme";
import { launchAddress } from "./launch";

describe("colours sent to the app", () => {
  it.each([
    ["#fff", "#fff"],
    ["  #1A2b3C ", "#1A2b3C"],
    ["#11223344", "#11223344"],
    ["rgb(1, 2, 3)", "rgb(1, 2, 3)"],
    ["rgba(0 0 0 / 50%)", "rgba(0 0 0 / 50%)"],
    ["#ff", null],
    ["#123456789", null],
    ["#ggg", null],
    ["red", null],
    ["var(--ink-100)", null],
    ["rgb(1,2,3) url(https://evil.test)", null],
    ["rgb(1,2,3)); background: url(x", null],
    ["hsl(10 20% 30%)", null],
    ["", null],
  ])("%j → %j", (value, expected) => {
    expect(plainColour(value)).toBe(expected);
  });

  it("reads each token from its page variable and leaves out what isn't a plain colour", () => {
    const vars: Record<string, string> = {
      "--surface-room": " #fafaf7",
      "--text-body": "rgb(20, 20, 20)",
      "--line": "var(--ink-300)",
      "--line-strong": "#757064",
    };
    expect(themeTokens((v) => vars[v] ?? "")).toEqual({
      bg: "#fafaf7",
      text: "rgb(20, 20, 20)",
      axis: "#757064",
    });
  });
});

describe("the theme mode", () => {
  it.each([
    ["dark", false, "dark"],
    ["light", true, "light"],
    ["system", true, "dark"],
    ["system", false, "light"],
    [null, true, "dark"],
  ] as const)("page %s, system dark %s → %s", (attribute, systemDark, mode) => {
    expect(themeMode(attribute, systemDark)).toBe(mode);
  });
});

describe("the launch address", () => {
  const server = "http://127.0.0.1:4100";
  it.each([
    ["http://127.0.0.1:4100/apps/a1/frame?v=1", "http://127.0.0.1:4100/apps/a1/frame?v=1"],
    ["/apps/a1/frame", "http://127.0.0.1:4100/apps/a1/frame"],
    ["http://localhost:4100/apps/a1/frame", null],
    ["http://127.0.0.1:4101/apps/a1/frame", null],
    ["https://127.0.0.1:4100/apps/a1/frame", null],
    ["//evil.test/frame", null],
    ["javascript:alert(1)", null],
    ["data:text/html,<script>1</script>", null],
    ["", null],
    [42, null],
  ])("%j → %j", (url, expected) => {
    expect(launchAddress(url, server)).toBe(expected);
  });
});
