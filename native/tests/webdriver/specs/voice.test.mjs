// Calls with agents in the real program. This system's WebKitGTK has no WebRTC, so the Call
// button in an agent's private chat says why no call can be made here and asks the server
// nothing: no call record, no call card, no minutes used.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { inPage, settle } from "../layout.mjs";
import { startProgram } from "../session.mjs";
import {
  find,
  press,
  signIn,
  startStandin,
  toastAfter,
  waitFor,
  waitForElement,
} from "../standin.mjs";

const QUIET = { MESA_SHADER_CACHE_DISABLE: "true" };
const NO_WEBRTC =
  "Calls need WebRTC, which this system's web view (WebKitGTK) doesn't offer. Make calls from Pellmora on a Mac or Windows PC.";

let standin;
let app;
let chatId;

before(async () => {
  standin = await startStandin();
  await standin.control("PUT", "/_control/capabilities", { voice: true });
  ({ chatId } = await standin.control("POST", "/_control/agents/chat-seed", {}));
  app = await startProgram({ env: QUIET });
  await signIn(app, standin);
});

after(async () => {
  if (app) await app.kill();
  if (standin) await standin.stop();
});

test("calling an agent says WebKitGTK has no WebRTC and asks the server nothing", async () => {
  const answer = await app.invoke("tray_open_main", {
    target: { kind: "conversation", id: chatId },
  });
  assert.equal(answer.ok, true, answer.error);
  await waitFor("Scout's chat showing", () =>
    inPage(
      app,
      `const main = document.querySelector("main[aria-label='Conversation Scout']");
       return !!main && !hidden(main);`,
    ),
  );
  await standin.control("POST", "/_control/recorded/clear");

  await toastAfter(app, NO_WEBRTC, () => press(app, "Call Scout"));
  await settle(app);
  const { calls } = await standin.control(
    "GET",
    "/_control/recorded?prefix=/api/voice&method=POST",
  );
  assert.deepEqual(
    calls.map((c) => c.path),
    [],
  );
  // The button stays offered: nothing is left half-open that would block another try.
  const button = await find(app, "button", "Call Scout");
  assert.ok(button, "the Call button still shows");
  assert.equal(await button.isEnabled(), true);
  assert.deepEqual((await standin.control("GET", "/_control/voice")).calls, []);
});
