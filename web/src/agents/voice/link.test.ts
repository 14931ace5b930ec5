import { describe, expect, it, vi } from "vitest";
import {
  CHANNEL_LABEL,
  ENDED_BY_SERVICE,
  LOST,
  NO_ANSWER,
  UNREACHABLE,
  lastSegment,
  openVoiceLink,
  voiceLevel,
} from "./link";
import { fakeLinkEnv, fakeStream, type FakeLinkEnv } from "./testing";

const CONNECT = { url: "https://voice.example.com/v1/realtime/calls", clientSecret: "ek_secret" };

function answered(status = 201, body = "v=0 answer", location = "/v1/realtime/calls/rtc_abc") {
  return () =>
    Promise.resolve(
      new Response(body, { status, headers: location ? { Location: location } : {} }),
    );
}

/** Opens a link and lets the service open the channel once the offer is answered. */
async function opened(env: FakeLinkEnv, options = {}) {
  const events: unknown[] = [];
  const fails: string[] = [];
  const mic = fakeStream();
  const pending = openVoiceLink(
    CONNECT,
    mic,
    (e) => events.push(e),
    (m) => fails.push(m),
    options,
    env,
  );
  await vi.waitFor(() => expect(env.peer.remote).not.toBeNull());
  env.peer.channels[0]!.open();
  const link = await pending;
  return { link, events, fails, mic, channel: env.peer.channels[0]! };
}

function expectClosed(env: FakeLinkEnv, mic: ReturnType<typeof fakeStream>) {
  expect(env.peer.closes).toBe(1);
  expect(env.peer.channels[0]!.closes).toBe(1);
  expect(mic.track.stopped).toBe(true);
  expect(env.audio.srcObject).toBeNull();
  expect(env.metersClosed).toBe(1);
}

describe("voice link", () => {
  it("offers over the connect address with the call's secret and takes the answer", async () => {
    const env = fakeLinkEnv(answered());
    const { link, mic } = await opened(env);
    const [request] = env.requests;
    expect(request!.url).toBe(CONNECT.url);
    expect(request!.init.method).toBe("POST");
    expect(request!.init.body).toBe("v=0 offer");
    expect(request!.init.headers).toEqual({
      Authorization: "Bearer ek_secret",
      "Content-Type": "application/sdp",
    });
    expect(env.peer.remote).toEqual({ type: "answer", sdp: "v=0 answer" });
    expect(env.peer.channels.map((c) => c.label)).toEqual([CHANNEL_LABEL]);
    expect(env.peer.tracks).toEqual([mic.track]);
    expect(env.audio.autoplay).toBe(true);
    expect(env.audio.muted).toBe(false);
    expect(link.providerCallId).toBe("rtc_abc");
    expect(link.levels()).toEqual({ caller: 0.25, agent: 0 });
  });

  it.each([
    ["/v1/realtime/calls/rtc_abc", "rtc_abc"],
    ["https://voice.example.com/calls/rtc_x/?a=1", "rtc_x"],
    ["rtc_plain", "rtc_plain"],
    [null, ""],
  ])("reads the provider call id from Location %s", (location, id) => {
    expect(lastSegment(location)).toBe(id);
  });

  it.each<[string, () => Promise<Response>, string]>([
    [
      "a refusal with its text",
      answered(500, "boom", ""),
      "The voice service didn't take the call (500: boom).",
    ],
    ["a bare refusal", answered(401, "", ""), "The voice service didn't take the call (401)."],
    [
      "a long refusal, cut",
      answered(400, "x".repeat(300), ""),
      `The voice service didn't take the call (400: ${"x".repeat(200)}).`,
    ],
    ["no answer at all", () => Promise.reject(new TypeError("Failed to fetch")), UNREACHABLE],
  ])("an offer met with %s fails plainly and closes everything", async (_name, answer, text) => {
    const env = fakeLinkEnv(answer);
    const mic = fakeStream();
    await expect(
      openVoiceLink(
        CONNECT,
        mic,
        () => {},
        () => {},
        {},
        env,
      ),
    ).rejects.toThrow(text);
    expectClosed(env, mic);
  });

  it("gives up when the channel hasn't opened after 20 s", async () => {
    const env = fakeLinkEnv(answered());
    const mic = fakeStream();
    let settled = false;
    const pending = openVoiceLink(
      CONNECT,
      mic,
      () => {},
      () => {},
      {},
      env,
    );
    pending.catch(() => {}).finally(() => (settled = true));
    await vi.waitFor(() => expect(env.clock.pending).toBe(1));
    env.clock.advance(19_999);
    await Promise.resolve();
    expect(settled).toBe(false);
    env.clock.advance(1);
    await expect(pending).rejects.toThrow(NO_ANSWER);
    expectClosed(env, mic);
  });

  it("passes parsed messages on and drops those that aren't JSON", async () => {
    const env = fakeLinkEnv(answered());
    const { events, channel } = await opened(env);
    channel.message({ type: "session.created" });
    channel.message("not json{");
    channel.message({ type: "response.created" });
    expect(events).toEqual([{ type: "session.created" }, { type: "response.created" }]);
  });

  it("sends only while the channel is open, and mutes by turning the tracks off", async () => {
    const env = fakeLinkEnv(answered());
    const { link, channel, mic } = await opened(env);
    link.send({ type: "response.create" });
    link.setMuted(true);
    expect(mic.track.enabled).toBe(false);
    link.setMuted(false);
    expect(mic.track.enabled).toBe(true);
    channel.readyState = "closing";
    link.send({ type: "response.create" });
    expect(channel.sent).toEqual([{ type: "response.create" }]);
  });

  it.each<[string, (env: FakeLinkEnv) => void, string[]]>([
    ["the connection failing", (env) => env.peer.state("failed"), [LOST]],
    ["the connection closing", (env) => env.peer.state("closed"), [LOST]],
    [
      "a disconnection that lasts 8 s",
      (env) => {
        env.peer.state("disconnected");
        env.clock.advance(7_999);
        env.peer.state("disconnected");
        env.clock.advance(1);
      },
      [LOST],
    ],
    [
      "a disconnection that recovers within 8 s",
      (env) => {
        env.peer.state("disconnected");
        env.clock.advance(3_000);
        env.peer.state("connected");
        env.clock.advance(10_000);
      },
      [],
    ],
    ["the service closing the channel", (env) => env.peer.channels[0]!.drop(), [ENDED_BY_SERVICE]],
    [
      "two failures in a row",
      (env) => {
        env.peer.channels[0]!.drop();
        env.peer.state("failed");
      },
      [ENDED_BY_SERVICE],
    ],
  ])("reports %s", async (_name, act, reports) => {
    const env = fakeLinkEnv(answered());
    const { fails } = await opened(env);
    act(env);
    expect(fails).toEqual(reports);
  });

  it("closes once, and reports nothing after closing", async () => {
    const env = fakeLinkEnv(answered());
    const { link, fails, mic } = await opened(env);
    link.close();
    link.close();
    env.peer.state("failed");
    env.peer.channels[0]!.drop();
    expect(fails).toEqual([]);
    expectClosed(env, mic);
  });

  it("plays the agent's audio only when asked to, and hands its stream on", async () => {
    const env = fakeLinkEnv(answered());
    const voices: MediaStream[] = [];
    const { link, mic } = await opened(env, {
      play: false,
      onVoice: (s: MediaStream) => voices.push(s),
      keepTracks: true,
    });
    expect(env.audio.muted).toBe(true);
    const remote = fakeStream();
    env.peer.ontrack!({ track: remote.track as unknown as MediaStreamTrack, streams: [remote] });
    expect(env.audio.srcObject).toBe(remote);
    expect(voices).toEqual([remote]);
    expect(link.levels()).toEqual({ caller: 0.25, agent: 0.25 });
    link.close();
    expect(mic.track.stopped).toBe(false);
  });
});

describe("voice level", () => {
  it.each([
    ["silence", [128, 128, 128, 128], 0],
    ["empty", [], 0],
    // RMS 0.125 (bytes ±16 around 128): 3.5 × 0.125.
    ["a quiet voice", [144, 112, 144, 112], 0.4375],
    ["a loud voice, capped", [255, 0, 255, 0], 1],
  ])("%s", (_name, samples, level) => {
    expect(voiceLevel(samples)).toBeCloseTo(level, 6);
  });
});
