// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  cleanError,
  keyProblem,
  mailBody,
  mailDraft,
  mailReady,
  memoryBody,
  memoryDraft,
  memorySummary,
  minutesBar,
  minutesLabel,
  onlyDigits,
  portProblem,
  providerOf,
  readOnly,
  storageBody,
  storageDraft,
  storageReady,
  storageSummary,
  transcriptionBody,
  transcriptionDraft,
  voiceBody,
  voiceDraft,
} from "./logic";
import type { StorageSettings } from "./types";

describe("server errors", () => {
  it.each([
    ["openai.auth: invalid api key", "Invalid api key"],
    ["storage.bucket: access denied", "Access denied"],
    ["storage.s3: digits aren't letters", "Storage.s3: digits aren't letters"],
    ["smtp: refused", "Refused"],
    ["The bucket wasn't found", "The bucket wasn't found"],
    ["a b: not a prefix", "A b: not a prefix"],
    ["openai_auth: underscores aren't letters", "Openai_auth: underscores aren't letters"],
    ["see: docs: twice", "Docs: twice"],
    ["", ""],
  ])("%j reads %j", (message, shown) => {
    expect(cleanError(message)).toBe(shown);
  });
});

describe("API keys", () => {
  const stored = { provider: "openai", keySet: true };
  it.each([
    ["no key stored, none typed", "", null, "openai", false],
    ["typed long enough", "sk-12345", null, "openai", true],
    ["typed too short", "sk-1234", null, "openai", false],
    ["only spaces around a short key", "  sk-1  ", null, "openai", false],
    ["stored for the same provider", "", stored, "openai", true],
    ["stored for another provider", "", stored, "groq", false],
    ["stored, but a short one typed", "short", stored, "openai", false],
    ["stored flag off", "", { provider: "openai", keySet: false }, "openai", false],
  ] as const)("%s", (_, typed, s, provider, ok) => {
    expect(keyProblem(typed, s, provider) === null).toBe(ok);
  });
});

describe("SMTP port", () => {
  it.each([
    ["587", "587"],
    ["5a8b7", "587"],
    ["port 25", "25"],
    ["-1", "1"],
    ["", ""],
  ])("typing %j keeps %j", (typed, kept) => {
    expect(onlyDigits(typed)).toBe(kept);
  });
  it.each([
    ["1", null],
    ["65535", null],
    ["0", "1 to 65535"],
    ["65536", "1 to 65535"],
    ["70000", "1 to 65535"],
    ["", "1 to 65535"],
  ])("%j is %j", (port, problem) => {
    expect(portProblem(port)).toBe(problem);
  });
  it("blocks saving on a bad port", () => {
    const draft = { ...mailDraft(null), host: "smtp.x.com", from: "a@x.com" };
    expect(mailReady(draft, null)).toBe(true);
    expect(mailReady({ ...draft, port: "70000" }, null)).toBe(false);
    expect(mailReady({ ...draft, user: "me" }, null)).toBe(false);
  });
});

describe("bucket provider from the endpoint's host", () => {
  it.each([
    ["", "AWS S3"],
    ["https://s3.eu-west-1.amazonaws.com", "AWS S3"],
    ["s3.amazonaws.com", "AWS S3"],
    ["https://abc123.r2.cloudflarestorage.com", "Cloudflare R2"],
    ["https://s3.us-west-004.backblazeb2.com", "Backblaze B2"],
    ["https://s3.us-east-1.wasabisys.com/", "Wasabi"],
    ["https://amazonaws.com.evil.example", "amazonaws.com.evil.example"],
    ["https://notamazonaws.com", "notamazonaws.com"],
    ["http://localhost:9000", "localhost"],
    ["https://MINIO.Example.org:9000/path", "minio.example.org"],
  ])("%j is %j", (endpoint, provider) => {
    expect(providerOf(endpoint)).toBe(provider);
  });
});

describe("minute labels", () => {
  it.each([
    [5, "5 minutes"],
    [45, "45 minutes"],
    [60, "1 hour"],
    [90, "90 minutes"],
    [120, "2 hours"],
    [480, "8 hours"],
  ])("%i is %j", (n, label) => {
    expect(minutesLabel(n)).toBe(label);
  });
  it.each([
    [48, 60, false],
    [49, 60, true],
    [70, 60, true],
    [0, 0, false],
  ])("%i of %i is high: %s", (used, limit, high) => {
    expect(minutesBar(used, limit).high).toBe(high);
  });
});

const STORED: StorageSettings = {
  endpoint: "https://acc.r2.cloudflarestorage.com",
  region: "auto",
  bucket: "team-files",
  accessKeyId: "AKIA1",
  secretSet: true,
  forcePathStyle: true,
  prefix: "pellmora/",
};

describe("save bodies", () => {
  it("sends no storage secret unless one is typed, and a typed one exactly", () => {
    const untouched = storageBody({ ...storageDraft(STORED), bucket: " other " });
    expect(untouched).not.toHaveProperty("secretAccessKey");
    expect(untouched.bucket).toBe("other");
    expect(storageReady(storageDraft(STORED), STORED)).toBe(true);
    expect(storageReady(storageDraft(null), null)).toBe(false);
    const typed = storageBody({ ...storageDraft(STORED), secret: "  s3 cret " });
    expect(typed.secretAccessKey).toBe("  s3 cret ");
  });

  it("sends the SMTP password exactly as typed, and none when untyped", () => {
    const draft = { ...mailDraft(null), host: " smtp.x.com ", port: "465", from: " a@x.com " };
    expect(mailBody(draft)).toEqual({
      host: "smtp.x.com",
      port: 465,
      secure: false,
      user: "",
      from: "a@x.com",
    });
    expect(mailBody({ ...draft, password: " pass word " }).password).toBe(" pass word ");
  });

  it("sends API keys trimmed, and none when untyped", () => {
    const draft = transcriptionDraft(null);
    expect(transcriptionBody(draft)).not.toHaveProperty("apiKey");
    expect(transcriptionBody({ ...draft, apiKey: "  sk-123456 " }).apiKey).toBe("sk-123456");
    const voice = voiceDraft(null);
    expect(voiceBody(voice, false)).not.toHaveProperty("apiKey");
    expect(voiceBody(voice, false)).not.toHaveProperty("notesLanguage");
    expect(voiceBody({ ...voice, apiKey: " sk-voice-1 " }, true)).toMatchObject({
      apiKey: "sk-voice-1",
      notesLanguage: "en",
      provider: "openai",
      maxCallMinutes: 15,
      maxDailyMinutes: 60,
    });
  });

  it("sends the model's fields only with the model", () => {
    const draft = memoryDraft(undefined);
    expect(draft.provider).toBe("anthropic");
    expect(memoryBody({ ...draft, summaries: "off", apiKey: "sk-ant-1234" })).toEqual({
      summaries: "off",
    });
    expect(memoryBody({ ...draft, summaries: "agents" })).toEqual({ summaries: "agents" });
    expect(
      memoryBody({ ...draft, summaries: "model", model: " m ", apiKey: " k12345678 " }),
    ).toEqual({
      summaries: "model",
      provider: "anthropic",
      model: "m",
      baseUrl: "",
      apiKey: "k12345678",
    });
    expect(memoryBody({ ...draft, summaries: "model" })).not.toHaveProperty("apiKey");
  });
});

describe("read-only without the server's secret key", () => {
  it.each([
    [true, undefined, false],
    [false, undefined, true],
    [false, "model", true],
    [false, "agents", false],
    [false, "off", false],
    [true, "model", false],
  ] as const)("can store %s, summaries %s: read-only %s", (can, summaries, locked) => {
    expect(readOnly(can, summaries)).toBe(locked);
  });
});

describe("overview summaries", () => {
  it.each([
    [STORED, true, true, "Cloudflare R2 · team-files/pellmora"],
    [null, true, true, "Files, photos and custom emoji are kept in the server's bucket."],
    [null, false, true, "Off. Connect a bucket so people can attach files and add photos."],
    [undefined, false, false, "Off. Files, photos and custom emoji need it."],
    [undefined, true, false, ""],
  ] as const)("storage %#", (storage, on, owner, text) => {
    expect(storageSummary(storage, on, owner)).toBe(text);
  });
  it.each([
    [undefined, "Agents"],
    [{ summaries: "off" }, "No summaries"],
    [{ summaries: "model", provider: "anthropic" }, "Model"],
  ] as const)("memory %#", (m, badge) => {
    const full = m && { provider: null, model: "", baseUrl: "", keySet: false, ...m };
    expect(memorySummary(full).badge).toBe(badge);
  });
});
