// Automation is the program's opt-in: without PELLMORA_WEBDRIVER=1 no session starts
// (the driver gives up, or the client's time limit ends the wait).

import assert from "node:assert/strict";
import { test } from "node:test";

import { startProgram } from "../session.mjs";

test("without its opt-in the program never allows automation", async () => {
  await assert.rejects(
    startProgram({ env: { PELLMORA_WEBDRIVER: "0" }, sessionTimeout: 8000 }),
    /The driver refused the session: Failed to match capabilities|Starting the WebDriver session took longer than 8 s/,
  );
});
