// Voice calls with Scout over real WebRTC: Chromium's fake microphone talks to the stand-in's
// fake voice service, which plays scripted events on the data channel. The call bar, the dock
// and the call card follow what the service says and what the server records.
import type { Page } from "@playwright/test";
import { openScoutChat, seedAgentAdmin, signInAfterChatSeed } from "./agent-fixtures";
import { MIRA, mainComposer, mainView, setCapabilities } from "./conversation-fixtures";
import { expect, test, type Standin } from "./fixtures";
import { bothThemes } from "./huddles/app";
import { fakeMediaLaunch } from "./huddles/media";
import { openRoom, openSignedIn, person } from "./messages-fixtures";
import { openSettingsEntry } from "./session";
import { WAIT_MS } from "./waits";

test.use({ launchOptions: fakeMediaLaunch });
// A whole app, a peer connection and a few seconds of call each: slow on a busy machine.
test.beforeEach(() => test.slow());

interface CallSummary {
  id: string;
  status: string;
  endReason: string | null;
  durationSeconds: number;
  transcript: { id: string; role: string; text: string }[];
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

/** Waits for the service's end of the one call's channel: events played before it would wait. */
async function channelOpen(standin: Standin) {
  await expect
    .poll(async () => (await voiceState(standin)).sessions.map((s) => s.channel))
    .toEqual(["open"]);
}

/** What the page answered the voice's tool call `callId`, parsed. */
async function toolAnswer(standin: Standin, callId: string): Promise<unknown> {
  let answer: unknown;
  await expect
    .poll(async () => {
      const received = (await voiceState(standin)).sessions.at(-1)!.received;
      const item = received.find(
        (e) =>
          e.type === "conversation.item.create" &&
          (e.item as { call_id?: string }).call_id === callId,
      )?.item as { output: string } | undefined;
      answer = item && JSON.parse(item.output);
      return answer !== undefined;
    })
    .toBe(true);
  return answer;
}

/** Calls Scout from the chat's header and waits for the service's channel to open. */
async function callScout(page: Page, standin: Standin) {
  await page.getByRole("button", { name: "Call Scout" }).click();
  await expect(callBar(page).getByRole("status")).toHaveText(/Listening…|Live/);
  await expect(page.getByRole("button", { name: "On a call with Scout" })).toBeDisabled();
  // The service's end of the channel may open a moment after the page's.
  await channelOpen(standin);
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
  expect(await toolAnswer(standin, "call_work_1")).toEqual({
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
  await mainView(page)
    .getByRole("button", { name: "Send", exact: true })
    .click({ timeout: WAIT_MS });
  // The box keeps the words until the server has them; the list shows them at once.
  await expect(
    mainView(page).locator(".pm-msglist").getByText("On a call, back in a minute"),
  ).toBeVisible();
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
    /^Mira Can you check the March invoices\?/,
    /^Scout Sure, I'll hand that to Scout\./,
  ]);
  await page.getByRole("button", { name: "Close" }).click();
  await expect(callBar(page)).toHaveCount(0);
  await bothThemes(page, "voice-call-card");
  expect(pageProblems).toEqual([]);
});

test("reloading the page mid-call ends the call with a keep-alive end that brings the unsaved turns", async ({
  page,
  standin,
}) => {
  await openCallableChat(page, standin);
  // Uploads are refused, so the caller's line reaches the server only with the end.
  await standin.control("PUT", "/_control/voice/settings", { transcriptsFail: true });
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
  expect(end.body).toEqual({
    reason: "hung_up",
    turns: [
      { id: "it_caller_1", role: "caller", text: "Just a quick one.", at: expect.any(String) },
    ],
  });
  const call = (await voiceState(standin)).calls.find((c) => c.id === callId)!;
  expect(call).toMatchObject({
    status: "ended",
    endReason: "hung_up",
    transcript: [{ id: "it_caller_1", role: "caller", text: "Just a quick one." }],
  });
  // Nothing reopens the call after the reload: no bar, and the card tells how it went.
  await expect(callBar(page)).toHaveCount(0);
  const card = page.locator(".pm-call-card");
  await expect(card.locator(".pm-call-card__line")).toHaveText(/^\d+ s$/);
  await card.getByText("Transcript · 1 line").click();
  await expect(card.locator(".pm-call-card__turns li")).toHaveText([/^Mira Just a quick one\./]);
});

test("a setup call fills the new-agent wizard from the guide's tools and moves it to review", async ({
  page,
  standin,
  pageProblems,
}) => {
  await setCapabilities(standin, { voice: true });
  await seedAgentAdmin(standin);
  await page.setViewportSize({ width: 1280, height: 860 });
  await openSignedIn(page, standin, MIRA);
  await expect(page.getByRole("navigation", { name: "Views" })).toBeVisible();
  await page.evaluate(() => window.dispatchEvent(new CustomEvent("pellmora:new-agent")));
  const wizard = page.getByRole("region", { name: "New agent" });
  await expect(wizard.getByRole("heading", { name: "What is it for?" })).toBeVisible();

  await wizard
    .getByRole("region", { name: "Set it up on a call" })
    .getByRole("button", { name: "Start a setup call" })
    .click();
  const bar = callBar(page);
  await expect(bar.getByText("Setup call")).toBeVisible();
  await expect(bar.getByRole("status")).toHaveText(/Listening…|Live/);
  await channelOpen(standin);
  const [call] = (await voiceState(standin)).calls;
  expect(call).toMatchObject({ status: "live", purpose: "setup", agentId: null });

  // What the caller said, as the guide passes it on: the purpose is too long, the rest fits.
  await play(standin, [
    {
      type: "response.function_call_arguments.done",
      call_id: "call_fill_1",
      name: "fill_agent_setup",
      arguments: JSON.stringify({
        name: "Invoice Helper",
        purpose: "Chases unpaid invoices every Monday morning",
        instructions: "Be polite. Copy Mira on every reminder.",
        computer: "my laptop",
        runtime: "codex",
        folder: "~/code/billing",
      }),
    },
  ]);
  expect(await toolAnswer(standin, "call_fill_1")).toEqual({
    form: expect.stringMatching(
      /^name: Invoice Helper; purpose: Chases unpaid invoices every Monday morn; template: [^;]+; computer: Mira's laptop; runtime: codex; folder: ~\/code\/billing; instructions: Be polite\. Copy Mira on every reminder\.$/,
    ),
    problems: ["The purpose was cut to 40 characters: keep it to a few words."],
  });
  await expect(wizard.getByRole("textbox", { name: "Name" })).toHaveValue("Invoice Helper");
  await expect(wizard.getByRole("textbox", { name: "Purpose" })).toHaveValue(
    "Chases unpaid invoices every Monday morn",
  );

  await play(standin, [
    {
      type: "response.function_call_arguments.done",
      call_id: "call_review_1",
      name: "show_review",
    },
  ]);
  expect(await toolAnswer(standin, "call_review_1")).toMatchObject({ ready: true, missing: [] });
  await expect(
    wizard.getByRole("heading", { name: "Ready to create Invoice Helper?" }),
  ).toBeVisible();
  await expect(wizard.getByText(/^Mira's laptop · Codex/)).toBeVisible();
  await expect(wizard.locator(".pm-wizard__folder")).toHaveText("~/code/billing");
  await expect(
    wizard.getByText("Written on your setup call. You can change them on its page."),
  ).toBeVisible();
  // The compact bar stays with the call on the later steps.
  await bar.getByRole("button", { name: "End" }).click();
  await expect(bar.getByRole("status")).toHaveText(/Call ended/);
  await expect
    .poll(async () => (await voiceState(standin)).calls[0]!)
    .toMatchObject({ status: "ended", endReason: "hung_up" });
  expect(pageProblems).toEqual([]);
});

test("turning Scout's calls off in its Calls section takes the Call button out of the chat", async ({
  page,
  standin,
}) => {
  const { agentId } = await openCallableChat(page, standin);
  await expect(page.getByRole("button", { name: "Call Scout" })).toBeEnabled();

  const nav = await openSettingsEntry(page, /^Agents/);
  await nav.getByRole("button", { name: "Scout" }).click();
  await expect(page.getByRole("heading", { name: "Scout", level: 2 })).toBeVisible();
  // In this width the sections are a select.
  const sections = page.getByRole("button", { name: "Scout's settings" });
  await sections.click();
  await page.getByRole("option", { name: "Calls", exact: true }).click();
  await expect(sections).toHaveText("Calls");
  const section = page.locator(".pm-calls-section");
  await expect(section.getByRole("heading", { name: "Calls" })).toBeVisible();
  await expect(section.getByRole("radio", { name: "Workspace's" })).toBeChecked();
  await bothThemes(page, "voice-calls-section");

  await section.getByRole("switch", { name: /Takes calls/ }).click();
  await expect(section.getByText("Nobody can call it. Its chats stay as they are.")).toBeVisible();
  await expect(section.getByRole("radio", { name: "cedar" })).toBeDisabled();
  await section.getByRole("button", { name: "Save" }).click();
  await expect(page.getByText("Saved how Scout sounds on calls.")).toBeVisible();
  const mira = await person(standin, MIRA);
  expect(await mira.call("GET", `/api/agents/${agentId}/voice`)).toMatchObject({ calls: false });

  await page.keyboard.press("Escape");
  const chat = await openScoutChat(page);
  await expect(chat.getByRole("button", { name: "Share" })).toBeVisible();
  await expect(page.getByRole("button", { name: "Call Scout" })).toHaveCount(0);
});
