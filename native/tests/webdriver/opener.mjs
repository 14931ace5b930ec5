// The system's opener, recorded: GIO hands http(s) addresses to a desktop file of ours whose
// program appends each address to a log, so a test sees what the program asked to open.

import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

/**
 * Installs the recording browser under `root` (the program's XDG folders): https addresses
 * open with a desktop file whose program appends the address to `log`.
 */
export function installRecordingBrowser(root, log) {
  mkdirSync(root, { recursive: true });
  const program = join(root, "record-url");
  writeFileSync(program, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(program, 0o755);
  const apps = join(root, "data", "applications");
  mkdirSync(apps, { recursive: true });
  writeFileSync(
    join(apps, "pm-test-browser.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=Recording browser",
      `Exec=${program} %u`,
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;",
      "NoDisplay=true",
      "",
    ].join("\n"),
  );
  const config = join(root, "config");
  mkdirSync(config, { recursive: true });
  writeFileSync(
    join(config, "mimeapps.list"),
    [
      "[Default Applications]",
      "x-scheme-handler/http=pm-test-browser.desktop",
      "x-scheme-handler/https=pm-test-browser.desktop",
      "",
    ].join("\n"),
  );
}

/** The addresses opened so far, in order. */
export function openedAddresses(log) {
  return existsSync(log) ? readFileSync(log, "utf8").split("\n").filter(Boolean) : [];
}
