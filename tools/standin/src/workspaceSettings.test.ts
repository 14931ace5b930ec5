// The workspace services' settings: secrets taken but never answered, key checks with the
// provider's prefixed refusal, the server's secret key as a switch, capabilities that follow.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { redactedSettingsBody } from "./workspaceSettings.ts";
import { freshStandin } from "./testing.ts";

const { control, as } = freshStandin();

const MIRA = "mira@example.com";
const TOMAS = "tomas@example.com";
const BASE = "/api/workspace/settings";
const STORAGE = {
  endpoint: "https://acc.r2.cloudflarestorage.com",
  region: "auto",
  bucket: "team-files",
  accessKeyId: "AKIA1",
  forcePathStyle: true,
  prefix: "pellmora/",
};

const secrets = () => control("GET", "/_control/workspace-settings/secrets");
const caps = async (who: Awaited<ReturnType<typeof as>>) =>
  (await who.call("GET", "/api/workspace")).body.capabilities;

describe("workspace settings", () => {
  it("keeps a storage secret it never answers, and keeps it when none is sent", async () => {
    const mira = await as(MIRA);
    const saved = await mira.call("PUT", `${BASE}/storage`, {
      ...STORAGE,
      secretAccessKey: " s3cret with spaces ",
    });
    assert.equal(saved.status, 200, JSON.stringify(saved.body));
    assert.equal(saved.body.storage.secretSet, true);
    assert.ok(!JSON.stringify(saved.body).includes("s3cret"));
    assert.equal((await caps(mira)).files, true);

    const edited = await mira.call("PUT", `${BASE}/storage`, { ...STORAGE, bucket: "other" });
    assert.equal(edited.body.storage.bucket, "other");
    assert.equal((await secrets()).storage, " s3cret with spaces ");

    const off = await mira.call("DELETE", `${BASE}/storage`);
    assert.equal(off.body.storage, null);
    assert.equal((await caps(mira)).files, false);
  });

  it("refuses a bad key with the provider's prefix and a new provider without a key", async () => {
    const mira = await as(MIRA);
    const bad = await mira.call("PUT", `${BASE}/transcription`, {
      provider: "openai",
      mode: "fallback",
      apiKey: "bad-key-123",
    });
    assert.deepEqual(
      [bad.status, bad.body.error ?? bad.body.message],
      [400, "openai.auth: invalid api key"],
    );
    const good = await mira.call("PUT", `${BASE}/transcription`, {
      provider: "openai",
      mode: "always",
      apiKey: "sk-good-key",
    });
    assert.equal(good.body.transcription.keySet, true);
    const switched = await mira.call("PUT", `${BASE}/transcription`, { provider: "groq" });
    assert.equal(switched.status, 400);
    assert.equal((await caps(mira)).transcription, "openai");
  });

  it("without the server's secret key stores no credential, but memory's choices still save", async () => {
    const mira = await as(MIRA);
    await control("PUT", "/_control/workspace-settings", { canStoreSecrets: false });
    try {
      const mail = await mira.call("PUT", `${BASE}/mail`, {
        host: "smtp.x.com",
        port: 587,
        from: "a@x.com",
      });
      assert.equal(mail.status, 409);
      const off = await mira.call("PUT", `${BASE}/memory`, { summaries: "off" });
      assert.deepEqual(
        [off.status, off.body.memory.summaries, off.body.canStoreSecrets],
        [200, "off", false],
      );
      const model = await mira.call("PUT", `${BASE}/memory`, {
        summaries: "model",
        provider: "anthropic",
        apiKey: "sk-ant-12345",
      });
      assert.equal(model.status, 409);
    } finally {
      await control("PUT", "/_control/workspace-settings", { canStoreSecrets: true });
    }
  });

  it("answers voice settings as {voice} and turns the capability with them", async () => {
    const mira = await as(MIRA);
    const saved = await mira.call("PUT", `${BASE}/voice`, {
      enabled: true,
      provider: "openai",
      model: "",
      voice: "cedar",
      baseUrl: "",
      maxCallMinutes: 30,
      maxDailyMinutes: 120,
      setupCalls: true,
      apiKey: "sk-voice-123",
    });
    assert.equal(saved.status, 200, JSON.stringify(saved.body));
    assert.deepEqual(
      [saved.body.voice.keySet, saved.body.voice.maxDailyMinutes, (await caps(mira)).voice],
      [true, 120, true],
    );
    assert.equal((await mira.call("DELETE", `${BASE}/voice`)).body.voice, null);
    assert.equal((await caps(mira)).voice, false);
  });

  it("is for owners only", async () => {
    const tomas = await as(TOMAS);
    assert.equal((await tomas.call("GET", BASE)).status, 403);
  });

  it("keeps secrets out of the recorder", () => {
    assert.deepEqual(redactedSettingsBody(`${BASE}/mail`, { host: "h", password: "p w" }), {
      host: "h",
      password: "(secret)",
    });
    assert.deepEqual(redactedSettingsBody("/api/other", { apiKey: "k" }), { apiKey: "k" });
  });
});
