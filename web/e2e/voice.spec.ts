// Voice calls with Scout over real WebRTC: Chromium's fake microphone talks to the stand-in's
// fake voice service, which plays scripted events on the data channel. The call bar, the dock
// and the call card follow what the service says and what the server records.
import type { Page } from "@playwright/test";
import { openScoutChat, signInAfterChatSeed } from "./agent-fixtures";
import { MIRA, mainComposer, mainView, setCapabilities } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { fakeMediaLaunch } from "./huddles/media";
import { openRoom, person } from "./messages-fixtures";

test.use({ launchOptions: fakeMediaLaunch });
// A whole app, a peer connection and a few seconds of call each: slow on a busy machine.
test.beforeEach(() => test.slow());

interface CallSummary {
  id: string;
  status: string;
  endReason: string | null;
  durationSeconds: number;
  actions: { id: string; request: string; status: string }[];
}

interface VoiceSummary {
  calls: CallSummary[];
  sessions: { id: string; channel: string; received: Record<string, unknown>[] }[];
}

const voiceState = (standin: Standin) => standin.control<VoiceSummary>("GET", "/_control/voice");
const play = (standin: Standin, events: Record<string, unknown>[]) =>
  standin.control("POST", "/_control/voice/play", { events });

const callBar = (page: Page) => page.locator(".pm-call-bar");
const callDock = (page: Page) => page.locator(".pm-call-dock");
const barStatus = (page: Page) => callBar(page).getByRole("status");

/** Mira in her chat with Scout, with calls on for the workspace and Scout taking them. */
async function openCallableChat(page: Page, standin: Standin) {
  await setCapabilities(standin, { voice: true });
  const seed = await signInAfterChatSeed(page, standin, {
    viewport: { width: 1280, height: 860 },
  });
  const mira = await person(standin, MIRA);
  expect(await mira.call("GET", `/api/agents/${seed.agentId}/voice`)).toMatchObject({
    calls: true,
  });
  const chat = await openScoutChat(page);
  return { ...seed, chat };
}

/** Calls Scout from the chat's header and waits for the service's channel to open. */
async function callScout(page: Page, standin: Standin) {
  await page.getByRole("button", { name: "Call Scout" }).click();
  await expect(callBar(page).getByRole("status")).toHaveText(/Listening…|Live/);
  await expect(page.getByRole("button", { name: "On a call with Scout" })).toBeDisabled();
  // The service's end of the channel may open a moment after the page's: events played
  // before that would wait for the next call.
  await expect
    .poll(async () => (await voiceState(standin)).sessions.map((s) => s.channel))
    .toEqual(["open"]);
  const { calls } = await voiceState(standin);
  expect(calls).toHaveLength(1);
  const call = calls[0]!;
  expect(call.status).toBe("live");
  return call.id;
}

test("a call with Scout: words become the caption, work becomes a chip, the voice hangs up", async ({
  page,
  standin,
  pageProblems,
}) => {
  await openCallableChat(page, standin);
  const callId = await callScout(page, standin);
  const bar = callBar(page);
  await expect(bar.getByText("Call with Scout")).toBeVisible();
  await expect(bar.locator(".pm-call-bar__clock")).toHaveText(/^\d+:\d\d$/);

  // Mira asks, Scout answers word by word; the caption is always the latest line.
  await play(standin, [
    { type: "input_audio_buffer.speech_started", item_id: "it_caller_1" },
    { type: "input_audio_buffer.speech_stopped", item_id: "it_caller_1" },
    {
      type: "conversation.item.input_audio_transcription.completed",
      item_id: "it_caller_1",
      transcript: "  Can you check the March invoices?  ",
    },
  ]);
  const caption = bar.locator(".pm-call-bar__caption");
  await expect(caption).toHaveText("You Can you check the March invoices?");
  await play(standin, [
    { type: "response.created" },
    {
      type: "response.output_item.added",
      item: { type: "message", role: "assistant", id: "it_agent_1" },
    },
    { type: "output_audio_buffer.started" },
    { type: "response.output_audio_transcript.delta", item_id: "it_agent_1", delta: "Sure, " },
  ]);
  await expect(caption).toHaveText("Scout Sure,");
  await expect(bar.getByRole("status")).toHaveText("Scout is speaking");
  await play(standin, [
    {
      type: "response.output_audio_transcript.delta",
      item_id: "it_agent_1",
      delta: "I'll hand that to Scout.",
    },
    {
      type: "response.output_audio_transcript.done",
      item_id: "it_agent_1",
      transcript: "Sure, I'll hand that to Scout.",
    },
    { type: "output_audio_buffer.stopped" },
    {
      type: "response.function_call_arguments.done",
      call_id: "call_work_1",
      name: "ask_agent_work",
      arguments: JSON.stringify({ request: " Check the March invoices " }),
    },
    { type: "response.done", response: { output: [] } },
  ]);
  await expect(caption).toHaveText("Scout Sure, I'll hand that to Scout.");
  await expect(bar.getByRole("status")).toHaveText("Live");

  // The handed-over work: a chip on the bar, an action on the server, an answer to the voice.
  const chip = bar.locator(".pm-call-chip");
  await expect(chip).toHaveText(/Check the March invoices\s*Waiting its turn/);
  await expect(chip).toHaveAttribute("title", "Check the March invoices");
  await expect
    .poll(async () => (await voiceState(standin)).calls[0]!.actions.map((a) => a.request))
    .toEqual(["Check the March invoices"]);
  await expect
    .poll(async () => {
      const received = (await voiceState(standin)).sessions.at(-1)!.received;
      const answer = received.find(
        (e) =>
          e.type === "conversation.item.create" &&
          (e.item as { call_id?: string }).call_id === "call_work_1",
      );
      return answer && JSON.parse((answer.item as { output: string }).output);
    })
    .toEqual({
      status: "started",
      note: "Scout is on it. Keep talking; its answer comes as a system message.",
    });

  await bothThemes(page, "voice-call-bar");

  // Away from the chat, the dock keeps the call; it leads back to the chat and its bar.
  await openRoom(page, "general");
  const dock = callDock(page);
  await expect(dock.getByRole("button", { name: "Back to the call's chat" })).toContainText(
    /Scout\s*\d+:\d\d/,
  );
  await expect(dock.getByRole("button", { name: "Mute" })).toBeEnabled();
  // The dock floats over the room without hiding the composer's Send.
  await mainComposer(page).fill("On a call, back in a minute");
  await mainView(page).getByRole("button", { name: "Send", exact: true }).click({ timeout: 5_000 });
  await expect(mainView(page).getByText("On a call, back in a minute")).toBeVisible();
  await bothThemes(page, "voice-call-dock");
  await dock.getByRole("button", { name: "Back to the call's chat" }).click();
  await expect(page.getByRole("main", { name: "Conversation Scout" })).toBeVisible();
  await expect(callBar(page)).toBeVisible();
  await expect(dock).toHaveCount(0);

  // The voice says goodbye and hangs up by itself: answered without asking for more speech.
  await play(standin, [
    {
      type: "response.function_call_arguments.done",
      call_id: "call_end_1",
      name: "end_call",
      arguments: "",
    },
  ]);
  await expect(barStatus(page)).toHaveText(/Call ended/);
  await expect(page.getByRole("button", { name: "Close" })).toBeVisible();

  const { calls, sessions } = await voiceState(standin);
  const ended = calls.find((c) => c.id === callId)!;
  expect(ended).toMatchObject({ status: "ended", endReason: "hung_up" });
  await expect(barStatus(page)).toHaveText(`Call ended · ${ended.durationSeconds} s`);
  const received = sessions.at(-1)!.received;
  const endAnswer = received.findIndex(
    (e) =>
      e.type === "conversation.item.create" &&
      (e.item as { call_id?: string }).call_id === "call_end_1",
  );
  expect(JSON.parse((received[endAnswer]!.item as { output: string }).output)).toEqual({
    ok: true,
  });
  expect(received.slice(endAnswer + 1)).not.toContainEqual({ type: "response.create" });

  // Both lines went to the server with the end, and the card in the chat shows the length.
  const card = page.locator(".pm-call-card");
  await expect(card.locator(".pm-call-card__line")).toHaveText(`${ended.durationSeconds} s`);
  await expect(card.getByText("Call with Scout")).toBeVisible();
  await expect(card.locator(".pm-call-chip")).toContainText("Check the March invoices");
  await card.getByText("Transcript · 2 lines").click();
  await expect(card.locator(".pm-call-card__turns li")).toHaveText([
    /^You Can you check the March invoices\?/,
    /^Scout Sure, I'll hand that to Scout\./,
  ]);
  await page.getByRole("button", { name: "Close" }).click();
  await expect(callBar(page)).toHaveCount(0);
  await bothThemes(page, "voice-call-card");
  expect(pageProblems).toEqual([]);
});

test("reloading the page mid-call ends the call with a keep-alive end", async ({
  page,
  standin,
}) => {
  await openCallableChat(page, standin);
  const callId = await callScout(page, standin);
  await play(standin, [
    { type: "input_audio_buffer.speech_started", item_id: "it_caller_1" },
    {
      type: "conversation.item.input_audio_transcription.completed",
      item_id: "it_caller_1",
      transcript: "Just a quick one.",
    },
  ]);
  await expect(callBar(page).locator(".pm-call-bar__caption")).toHaveText("You Just a quick one.");
  await standin.control("POST", "/_control/recorded/clear", {});

  await page.reload();
  await openScoutChat(page);

  const ends = async () =>
    (
      await standin.control<{ calls: { method: string; path: string; body: unknown }[] }>(
        "GET",
        `/_control/recorded?prefix=${encodeURIComponent("/api/voice")}`,
      )
    ).calls.filter((c) => c.method === "POST" && c.path.endsWith("/end"));
  await expect.poll(async () => (await ends()).length).toBe(1);
  const end = (await ends())[0]!;
  expect(end.path).toBe(`/api/voice/calls/${callId}/end`);
  expect(end.body).toMatchObject({ reason: "hung_up" });
  const call = (await voiceState(standin)).calls.find((c) => c.id === callId)!;
  expect(call).toMatchObject({ status: "ended", endReason: "hung_up" });
  // Nothing reopens the call after the reload: no bar, and the card tells how it went.
  await expect(callBar(page)).toHaveCount(0);
  await expect(page.locator(".pm-call-card .pm-call-card__line")).toHaveText(/^\d+ s$/);
});
