// @vitest-environment node
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import {
  installScript,
  probeScript,
  removalScript,
  restartScript,
  shellQuote,
  updateScript,
} from "./wslScripts";

const TOKEN = `pc_${"A1b2".repeat(6)}`;
const ok = {
  downloadBase: "https://get.example",
  server: "https://s.example/",
  token: TOKEN,
  systemd: true,
};

function syntaxOk(script: string) {
  execFileSync("sh", ["-n"], { input: script });
}

describe("shellQuote", () => {
  it.each(["plain", "it's", "'; rm -rf ~; '", '$(id) `id` \\ "x"', ""])(
    "sh reads %j back unchanged",
    (value) => {
      const out = execFileSync("sh", ["-c", `printf %s ${shellQuote(value)}`]).toString();
      expect(out).toBe(value);
    },
  );
});

describe("set-up scripts", () => {
  it("all start with the header and parse as sh", () => {
    const scripts = [
      probeScript(),
      installScript(ok),
      installScript({ ...ok, systemd: false }),
      updateScript("https://get.example", true),
      updateScript("https://get.example", false),
      restartScript(true),
      removalScript(false),
    ];
    for (const script of scripts) {
      expect(script.split("\n").slice(0, 3)).toEqual([
        "#!/bin/sh",
        "# pellmora-wsl-script v1",
        "set -u",
      ]);
      syntaxOk(script);
    }
  });

  it("quotes the server and keeps the token off the command line", () => {
    const script = installScript(ok);
    expect(script).toContain(
      "pellmora-gateway connect --server 'https://s.example' --token-stdin <<'PELLMORA_TOKEN'",
    );
    const lines = script.split("\n");
    expect(lines.filter((l) => l.includes(TOKEN))).toEqual([TOKEN]);
    expect(script).toContain("'https://get.example/gateway/install.sh'");
  });

  it.each([
    [{ server: "https://s.example/'; rm -rf ~; '" }, "That isn't a Pellmora server address."],
    [{ server: "https://s.example/$(id)" }, "That isn't a Pellmora server address."],
    [{ server: "file:///etc" }, "That isn't a Pellmora server address."],
    [{ token: `${TOKEN}\nrm -rf ~` }, "That isn't a computer token."],
    [{ token: `${TOKEN}\nPELLMORA_TOKEN` }, "That isn't a computer token."],
    [{ token: "pc_short" }, "That isn't a computer token."],
    [{ downloadBase: "https://get.example/`id`" }, "That isn't a download address."],
  ])("refuses %j", (change, message) => {
    expect(() => installScript({ ...ok, ...change })).toThrow(message);
  });

  it("refuses a hostile download address for updates too", () => {
    expect(() => updateScript("https://x.example;reboot", true)).toThrow();
  });

  it("probe reports its answers when run", () => {
    const out = execFileSync("sh", ["-s"], {
      input: probeScript(),
      env: { ...process.env, HOME: "/tmp" },
    })
      .toString()
      .split("\n");
    expect(out[0]).toMatch(/^PM:user \S+/);
    for (const name of ["systemd", "curl", "python3", "claude"]) {
      expect(out.some((l) => new RegExp(`^PM:${name} (yes|no)$`).test(l))).toBe(true);
    }
  });
});
