import { setXhrFactory } from "./http";
import { installFakeFetch } from "./testing";
import { onUnauthorized } from "./request";
import { addCustomEmoji, attachClip, fileDisplayName, uploadFiles, uploadPicture } from "./upload";

const SERVER = "https://team.example.com";

/** Just enough of XMLHttpRequest for the upload path, driven by the test. */
class FakeXhr {
  static last: FakeXhr | null = null;
  method = "";
  url = "";
  headers: Record<string, string> = {};
  body: FormData | null = null;
  status = 0;
  responseText = "";
  upload: { onprogress: ((e: ProgressEvent) => void) | null } = { onprogress: null };
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  onabort: (() => void) | null = null;
  constructor() {
    FakeXhr.last = this;
  }
  open(method: string, url: string) {
    this.method = method;
    this.url = url;
  }
  setRequestHeader(name: string, value: string) {
    this.headers[name] = value;
  }
  send(body: FormData) {
    this.body = body;
  }
  abort() {
    this.onabort?.();
  }
  progress(loaded: number, total: number, lengthComputable = true) {
    this.upload.onprogress?.({ loaded, total, lengthComputable } as ProgressEvent);
  }
  reply(status: number, text: string) {
    this.status = status;
    this.responseText = text;
    this.onload?.();
  }
}

const xhr = () => FakeXhr.last!;
const fieldNames = (form: FormData) => [...form.keys()];

beforeEach(() => {
  FakeXhr.last = null;
  setXhrFactory(() => new FakeXhr() as unknown as XMLHttpRequest);
});
afterEach(() => setXhrFactory(null));

describe("uploadFiles", () => {
  it("posts the form fields in order with the auth headers and reports progress", async () => {
    const progress: number[] = [];
    const pending = uploadFiles(
      SERVER,
      "tok",
      "w1",
      "room 1",
      [new File(["a"], " notes.txt "), new Blob(["b"], { type: "image/png" })],
      { body: " hi ", parentId: "m1", fileIds: ["f1", "f2"], confirmWider: true },
      (f) => progress.push(f),
    );
    expect(xhr().method).toBe("POST");
    expect(xhr().url).toBe(`${SERVER}/api/rooms/room%201/files`);
    expect(xhr().headers).toEqual({
      Accept: "application/json; pellmora-features=run-leases",
      Authorization: "Bearer tok",
      "X-Workspace-Id": "w1",
    });
    const form = xhr().body!;
    expect(fieldNames(form)).toEqual([
      "body",
      "parentId",
      "fileIds",
      "confirmWider",
      "file",
      "file",
    ]);
    expect(form.get("fileIds")).toBe("f1,f2");
    expect((form.getAll("file") as File[]).map((f) => f.name)).toEqual(["notes.txt", "image.png"]);
    xhr().progress(5, 10);
    xhr().progress(5, 0, false);
    xhr().reply(201, JSON.stringify({ id: "m9" }));
    await expect(pending).resolves.toEqual({ id: "m9" });
    expect(progress).toEqual([0.5, 1]);
  });

  it("leaves out a blank body and sends one recorded clip to the clips endpoint with its poster", async () => {
    const clip = new File(["v"], "Video message 2024-05-01 09.30.mp4", { type: "video/mp4" });
    const meta = {
      kind: "video_clip" as const,
      durationMs: 1200,
      waveform: [4, 100],
      transcript: null,
    };
    attachClip(clip, { meta, poster: new Blob(["p"], { type: "image/jpeg" }) });
    const pending = uploadFiles(SERVER, "tok", null, "r1", [clip], { body: "   " });
    expect(xhr().url).toBe(`${SERVER}/api/rooms/r1/clips`);
    const form = xhr().body!;
    expect(fieldNames(form)).toEqual(["clip", "file", "poster"]);
    expect(JSON.parse(form.get("clip") as string)).toEqual(meta);
    expect((form.get("poster") as File).name).toBe("poster.jpg");
    xhr().reply(200, "not json");
    await expect(pending).resolves.toEqual({});
  });

  it("sends a clip among other files as plain files", () => {
    const clip = new File(["v"], "a.webm");
    attachClip(clip, {
      meta: { kind: "audio_clip", durationMs: 1, waveform: [], transcript: null },
    });
    void uploadFiles(SERVER, "t", null, "r1", [clip, new File(["x"], "b.txt")]).catch(() => {});
    expect(xhr().url).toBe(`${SERVER}/api/rooms/r1/files`);
    expect(fieldNames(xhr().body!)).toEqual(["file", "file"]);
  });

  it.each([
    {
      status: 413,
      text: JSON.stringify({ error: "too big" }),
      message: "That's bigger than this server accepts.",
    },
    {
      status: 400,
      text: JSON.stringify({ error: "Files are off here." }),
      message: "Files are off here.",
    },
    { status: 500, text: "oops", message: "The server answered 500." },
  ])("reports a $status reply as $message", async ({ status, text, message }) => {
    const pending = uploadFiles(SERVER, "t", null, "r1", [new File(["x"], "a")]);
    xhr().reply(status, text);
    await expect(pending).rejects.toMatchObject({ status, message });
  });

  it("reports a network failure, a cancel, and signs out on 401", async () => {
    const failed = uploadFiles(SERVER, "t", null, "r1", [new File(["x"], "a")]);
    xhr().onerror?.();
    await expect(failed).rejects.toMatchObject({
      status: 0,
      message: "Can't reach team.example.com. Check the address and your connection.",
    });

    const controller = new AbortController();
    const cancelled = uploadFiles(SERVER, "t", null, "r1", [new File(["x"], "a")], {
      signal: controller.signal,
    });
    controller.abort();
    await expect(cancelled).rejects.toMatchObject({ status: 0, message: "Upload cancelled." });

    const listener = vi.fn();
    const off = onUnauthorized(listener);
    const denied = uploadFiles(SERVER, "t", null, "r1", [new File(["x"], "a")]);
    xhr().reply(401, "{}");
    await expect(denied).rejects.toMatchObject({ status: 401 });
    expect(listener).toHaveBeenCalledWith(SERVER);
    off();
  });
});

it.each([
  [new File(["x"], "  report.pdf "), "report.pdf"],
  [new Blob(["x"], { type: "image/jpeg" }), "image.jpg"],
  [new Blob(["x"], { type: "image/webp" }), "image.webp"],
  [new Blob(["x"], { type: "image/heic" }), "image.heic"],
  [new Blob(["x"], { type: "image/svg+xml" }), "image.svg"],
  [new Blob(["x"], { type: "image/x-icon" }), "image.xicon"],
  [new Blob(["x"], { type: "application/pdf" }), "file.pdf"],
  [new Blob(["x"], { type: "text/plain;charset=utf-8" }), "file.txt"],
  [new Blob(["x"], { type: "text/markdown" }), "file.markdown"],
  [new Blob(["x"], { type: "audio/mpeg" }), "file.mp3"],
  [new Blob(["x"], { type: "audio/webm;codecs=opus" }), "file.webm"],
  [new Blob(["x"], { type: "video/mp4" }), "file.mp4"],
  [new Blob(["x"], { type: "video/webm" }), "file.webm"],
  // Other subtypes keep their letters and digits, at most eight.
  [new Blob(["x"], { type: "application/octet-stream" }), "file.octetstr"],
  [new Blob(["x"], { type: "application/vnd.ms-excel" }), "file.vndmsexc"],
  [new File(["x"], "   ", { type: "image/png" }), "image.png"],
  [new Blob(["x"], { type: "image/+++" }), "image"],
  [new Blob(["x"]), "file"],
])("names unnamed data: %#", (file, name) => {
  expect(fileDisplayName(file)).toBe(name);
});

describe("form uploads through fetch", () => {
  it("puts a picture under its type's file name and drops the data of its error", async () => {
    const fake = installFakeFetch({
      "PUT /api/me/photo": { status: 422, json: { error: "Too small.", min: 64 } },
    });
    const listener = vi.fn();
    const off = onUnauthorized(listener);
    const error = await uploadPicture(
      SERVER,
      "t",
      "w1",
      "/api/me/photo",
      new Blob(["x"], { type: "image/webp" }),
    ).catch((e: unknown) => e);
    expect(error).toMatchObject({ message: "Too small.", status: 422, data: {} });
    const form = fake.requests[0]!.body as FormData;
    expect((form.get("file") as File).name).toBe("picture.webp");
    expect(fake.requests[0]!.headers["x-workspace-id"]).toBe("w1");

    fake.routes["PUT /api/me/photo"] = { status: 401 };
    await uploadPicture(
      SERVER,
      "t",
      null,
      "/api/me/photo",
      new Blob(["x"], { type: "image/gif" }),
    ).catch(() => {});
    expect(((fake.requests[1]!.body as FormData).get("file") as File).name).toBe("picture.jpg");
    expect(listener).toHaveBeenCalledTimes(1);
    off();
    fake.restore();
  });

  it("adds custom emoji without signing out on 401", async () => {
    const fake = installFakeFetch({ "POST /api/emoji": { status: 401, json: { error: "No." } } });
    const listener = vi.fn();
    const off = onUnauthorized(listener);
    await expect(
      addCustomEmoji(SERVER, "t", null, "party", new File(["x"], "p.png"), "  "),
    ).rejects.toMatchObject({ status: 401, message: "No." });
    const form = fake.requests[0]!.body as FormData;
    expect(form.get("name")).toBe("party");
    expect((form.get("file") as File).name).toBe("p.png");
    expect(listener).not.toHaveBeenCalled();
    off();
    fake.restore();
  });
});
