// The built-in slash commands are a chunk fetched once a conversation is open. A command sent
// while that chunk is still on its way waits for it and runs; it never goes out as a message.
import { readdirSync } from "node:fs";
import { resolve } from "node:path";
import { expect, test } from "./fixtures";
import { mainComposer, storedMessages, typeAndSend } from "./conversation-fixtures";
import { openRoom, openSignedIn, roomIdOf } from "./messages-fixtures";

const DIST = resolve(process.env.PELLMORA_WEB_DIST || resolve(import.meta.dirname, "../dist"));
const BUILTINS = readdirSync(resolve(DIST, "assets")).find((f) => /^builtin-[\w-]+\.js$/.test(f));

test("a command sent before the built-in commands arrive runs once they do", async ({
  page,
  standin,
  pageProblems,
}) => {
  expect(BUILTINS, "the built-in commands are a chunk of their own").toBeDefined();
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  let asked = false;
  await page.route(`**/assets/${BUILTINS}`, async (route) => {
    asked = true;
    await released;
    await route.continue();
  });
  const mira = await openSignedIn(page, standin);
  await openRoom(page, "general");
  await expect.poll(() => asked).toBe(true);

  await typeAndSend(page, "/mute");
  // Held back, the command stays in the box: no menu entry to pick, nothing sent.
  await expect(mainComposer(page)).toHaveText("/mute");
  release();

  await expect(page.getByText("Muted #general.")).toBeVisible();
  await expect(mainComposer(page)).toHaveText("");
  const roomId = await roomIdOf(standin, "general");
  const stored = await storedMessages(mira, roomId);
  expect(stored.filter((m) => m.body.includes("/mute"))).toEqual([]);
  expect(pageProblems).toEqual([]);
});
