// An agent in a huddle, run from the app of whoever adds it: Mira adds Scout from the Agents
// tab, the stand-in's voice service hears the huddle and plays scripted turns, and what the
// bridge tells the service is read back from it. Real WebRTC to the voice service, the
// relay-backed fake media library for the huddle.
import type { Browser, Page } from "@playwright/test";
import { setCapabilities } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { huddlesOn, huddleWindow, miraStartsInGeneral, tile, tomasJoins } from "./huddles/app";
import { fakeMediaLaunch } from "./huddles/media";

test.use({ launchOptions: fakeMediaLaunch });

interface VoiceSummary {
  calls: {
    id: string;
    status: string;
    huddleId: string | null;
    transcript: { id: string; speaker?: string }[];
  }[];
  sessions: { id: string; channel: string; received: Record<string, unknown>[] }[];
}

const voiceState = (standin: Standin) => standin.control<VoiceSummary>("GET", "/_control/voice");
const play = (standin: Standin, events: Record<string, unknown>[]) =>
  standin.control("POST", "/_control/voice/play", { events });

/** What the bridge told the voice service: system messages' text and response requests. */
async function told(standin: Standin): Promise<string[]> {
  const received = (await voiceState(standin)).sessions.at(-1)?.received ?? [];
  return received.flatMap((e) => {
    if (e.type === "response.create") return ["response.create"];
    const item = e.item as { role?: string; content?: { text: string }[] } | undefined;
    return e.type === "conversation.item.create" && item?.role === "system"
      ? [item.content![0]!.text]
      : [];
  });
}

/** A caller turn as the service hears it from the mix. */
const turn = (id: string, transcript: string) => [
  { type: "input_audio_buffer.speech_started", item_id: id },
  { type: "input_audio_buffer.speech_stopped", item_id: id },
  { type: "conversation.item.input_audio_transcription.completed", item_id: id, transcript },
];

async function huddleWithTomas(
  page: Page,
  browser: Browser,
  appUrl: string,
  standin: Standin,
): Promise<Page> {
  await miraStartsInGeneral(page, standin);
  await expect(huddleWindow(page)).toBeVisible();
  return tomasJoins(page, browser, appUrl, standin);
}

test.beforeEach(async ({ context, standin }) => {
  await huddlesOn(context, standin);
  await setCapabilities(standin, { voice: true });
});

test("Mira adds Scout to her huddle with Tomás; Scout hears its name, is asked, and is removed", async ({
  page,
  browser,
  appUrl,
  standin,
}) => {
  const tomas = await huddleWithTomas(page, browser, appUrl, standin);

  await huddleWindow(page).getByRole("button", { name: "Add an agent" }).click();
  const dialog = page.getByRole("dialog", { name: "Add to the huddle" });
  await dialog.getByRole("radio", { name: /Scout/ }).check();
  await dialog.getByRole("button", { name: "Add Scout" }).click();
  // The bridge's link to the voice service is open and its voice is in the huddle.
  await expect
    .poll(async () => (await voiceState(standin)).sessions.map((s) => s.channel))
    .toEqual(["open"]);
  const scout = /^Scout, agent, listening, added by you$/;
  await expect(tile(page, scout)).toBeVisible();
  await expect(tile(tomas, /^Scout, agent, listening, added by Mira$/)).toBeVisible();
  const call = (await voiceState(standin)).calls[0]!;
  expect(call).toMatchObject({ status: "live", huddleId: expect.any(String) });

  // A turn naming Scout: it is told who, and asked to answer.
  await play(standin, turn("it_1", "Scout, what's left on the release?"));
  await expect
    .poll(() => told(standin))
    .toEqual([
      expect.stringMatching(
        /^That was .+\. They said your name: answer if they're talking to you, otherwise call stay_quiet\.$/,
      ),
      "response.create",
    ]);

  // Scout answers; a turn naming nobody is then left alone, and after Ask the next is for it.
  await play(standin, [
    { type: "response.created" },
    { type: "response.done", response: { output: [] } },
  ]);
  await play(standin, turn("it_2", "Lunch at one?"));
  await tile(page, scout).getByRole("button", { name: "Ask" }).click();
  await play(standin, turn("it_3", "Summarise the thread, please."));
  await expect
    .poll(async () => (await told(standin)).slice(2))
    .toEqual(["Mira Okafor pressed Ask: that was meant for you. Answer them.", "response.create"]);

  // The transcript reaches the server's call.
  await expect
    .poll(async () => {
      const record = (await voiceState(standin)).calls.find((c) => c.id === call.id)!;
      return record.transcript.map((t) => t.id);
    })
    .toEqual(["it_1", "it_2", "it_3"]);

  await tile(page, scout).getByRole("button", { name: "Remove Scout from the huddle" }).click();
  await expect(tile(page, scout)).toHaveCount(0);
  await expect(tile(tomas, /^Scout/)).toHaveCount(0);
  await expect.poll(async () => (await voiceState(standin)).calls[0]!.status).toBe("ended");
});
