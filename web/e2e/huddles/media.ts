// Huddle media in Chromium: fake devices (a microphone, a camera, speakers and a 1280×720
// screen to share, picked without a prompt) and the relay-backed fake media library.
import type { BrowserContext, LaunchOptions } from "@playwright/test";
import config from "../playwright.config";
import type { Person } from "../messages-fixtures";
import { fakeLivekitScript } from "./fakeLivekit";

const base = config.use?.launchOptions ?? {};

/** For `test.use({ launchOptions })` in the huddle specs only; the others keep real devices off. */
export const fakeMediaLaunch: LaunchOptions = {
  ...base,
  args: [
    ...(base.args ?? []),
    "--use-fake-device-for-media-stream",
    // Grants camera and microphone, and answers screen sharing with the whole (fake) screen.
    "--use-fake-ui-for-media-stream",
  ],
};

/**
 * Gives every page of the context the fake media library. The seam: the script sets
 * `window.__pmFakeLivekit` before the app runs, and only `loadLivekit()` in
 * src/huddles/media/livekit.ts reads it, using it instead of livekit-client.
 */
export async function withFakeMedia(context: BrowserContext): Promise<void> {
  await context.addInitScript({ content: await fakeLivekitScript() });
}

export interface JoinAnswer {
  huddle: { id: string };
  participantId: string;
  connect: { url: string; token: string };
}

/** Starts the huddle of a room by its name as this person, or joins the one live there. */
export async function startHuddle(who: Person, room: string): Promise<JoinAnswer> {
  const conversations = await who.call<{ id: string; name?: string }[]>(
    "GET",
    "/api/conversations",
  );
  const roomId = conversations.find((c) => c.name === room)!.id;
  return who.call<JoinAnswer>("POST", "/api/huddles", { roomId, client: "desktop" });
}

export const joinHuddle = (who: Person, huddleId: string) =>
  who.call<JoinAnswer>("POST", `/api/huddles/${huddleId}/join`, { client: "desktop" });
