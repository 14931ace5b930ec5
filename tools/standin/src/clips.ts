// Transcripts of voice and video messages: the workspace's cloud provider (refused with 409
// while the workspace's transcription mode is "off") and transcripts saved by a client that
// transcribed the clip itself. A control sets what the provider answers.
import type { Controls } from "./control.ts";
import {
  fileExtras,
  fileRecord,
  openableFile,
  refreshAttachments,
  type StoredFile,
} from "./fileStore.ts";
import { workingLinks } from "./fileLinks.ts";
import { HttpError, Layered, field, text, type Ctx, type Router } from "./http.ts";
import { serverAddress } from "./messages.ts";
import type { Realtime } from "./realtime.ts";
import type { State } from "./state.ts";
import { capabilities } from "./views.ts";

const TRANSCRIPT_MAX = 20_000;
const ENGINE_MAX = 100;

export class ClipsStandin {
  constructor(
    private readonly controls: Controls,
    private readonly realtime: Realtime,
  ) {}

  private get state(): State {
    return this.controls.state;
  }

  private clip(ctx: Ctx) {
    const { at, f } = openableFile(this.state, ctx);
    if (!f.clip) throw new HttpError(400, "That's not a voice or video message.");
    return { at, f, clip: f.clip };
  }

  /** The clip's messages show the new transcript. */
  private updated(f: StoredFile, base: string): void {
    for (const m of refreshAttachments(this.state, f, base)) {
      const room = this.state.conversations.find((c) => c.id === m.roomId);
      if (room) this.realtime.tell(room, { type: "message.updated", message: m });
    }
  }

  api(below: Router): Router {
    const r = new Layered(below);

    r.on("POST", "/api/files/:fileId/transcribe", (ctx) => {
      const st = this.state;
      const { at, f, clip } = this.clip(ctx);
      if (capabilities(st, at.ws).transcription === "off") {
        throw new HttpError(409, "This workspace has no speech-to-text provider.");
      }
      const provider = fileExtras(st).transcription;
      const base = serverAddress(ctx);
      if (provider.fail) {
        clip.transcriptStatus = "failed";
        this.updated(f, base);
        throw new HttpError(502, "The speech-to-text provider couldn't transcribe it.");
      }
      Object.assign(clip, {
        transcript: provider.text,
        transcriptEngine: provider.engine,
        transcriptStatus: null,
      });
      this.updated(f, base);
      return {
        text: provider.text,
        language: "en",
        engine: provider.engine,
        file: fileRecord(st, f, at.me, base, workingLinks(st, f.id)),
      };
    });

    // {text, engine}: a transcript made on someone's computer (or typed).
    r.on("PUT", "/api/files/:fileId/transcript", (ctx) => {
      const st = this.state;
      const { at, f, clip } = this.clip(ctx);
      const words = text(ctx.body, "text").trim();
      const engine = text(ctx.body, "engine").trim();
      if (!words) throw new HttpError(400, "A transcript needs some text.");
      if (words.length > TRANSCRIPT_MAX) {
        throw new HttpError(400, "A transcript is at most 20,000 characters.");
      }
      if (engine.length > ENGINE_MAX) throw new HttpError(400, "That engine name is too long.");
      Object.assign(clip, {
        transcript: words,
        transcriptEngine: engine || null,
        transcriptStatus: null,
      });
      const base = serverAddress(ctx);
      this.updated(f, base);
      return { file: fileRecord(st, f, at.me, base, workingLinks(st, f.id)) };
    });

    return r;
  }

  control(below: Router): Router {
    const r = new Layered(below);

    // {text?, engine?, fail?}: what the workspace's provider answers next. The mode itself is
    // the `transcription` capability (PUT /_control/capabilities {transcription: "fallback"}).
    r.on("PUT", "/_control/files/transcription", ({ body }) => {
      const provider = fileExtras(this.state).transcription;
      const words = field(body, "text");
      const engine = field(body, "engine");
      const fail = field(body, "fail");
      if (typeof words === "string") provider.text = words;
      if (typeof engine === "string") provider.engine = engine;
      if (typeof fail === "boolean") provider.fail = fail;
      return { ...provider };
    });

    return r;
  }
}
