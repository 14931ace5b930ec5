// Automation webhooks: their secret URLs and signing secrets, and checking a call's signature.
//
// A URL ends in a random token; only its SHA-256 and its last characters are kept, so the URL
// can be shown once and never again. A signed hook keeps its signing secret, which the check
// needs. A signed call carries "X-Pellmora-Signature: sha256=<hex>": the lower-case hex
// HMAC-SHA256 of the raw request body, keyed with the signing secret, compared in constant
// time. GitHub signs the same way under "X-Hub-Signature-256", so that header is read as well.
import { createHash, createHmac, randomBytes, timingSafeEqual } from "node:crypto";
import type { IncomingMessage } from "node:http";
import { HttpError } from "./http.ts";

export const HOOK_PATH = "/api/automation-hooks";
export const SIGNATURE_HEADER = "x-pellmora-signature";
const GITHUB_HEADER = "x-hub-signature-256";
const HINT_LENGTH = 4;
const BODY_MAX = 1 << 20;

export interface HookRec {
  tokenHash: string;
  /** The URL's last characters, shown in place of the URL. */
  hint: string;
  /** Only for signed hooks. */
  signingSecret: string | null;
}

export interface MadeHook {
  hook: HookRec;
  /** The token that ends its URL: given out once. */
  token: string;
}

export function hashToken(token: string): string {
  return createHash("sha256").update(token).digest("hex");
}

export function makeHook(signed: boolean): MadeHook {
  const token = randomBytes(24).toString("base64url");
  return {
    token,
    hook: {
      tokenHash: hashToken(token),
      hint: token.slice(-HINT_LENGTH),
      signingSecret: signed ? `whsec_${randomBytes(32).toString("hex")}` : null,
    },
  };
}

export function hookUrl(origin: string, token: string): string {
  return `${origin}${HOOK_PATH}/${token}`;
}

/** The HMAC-SHA256 of a body, as the signature header carries it. */
export function signBody(secret: string, body: Buffer | string): string {
  return `sha256=${createHmac("sha256", secret).update(body).digest("hex")}`;
}

/** Whether a call to a signed hook carries the right signature of its raw body. */
export function signatureValid(req: IncomingMessage, secret: string, body: Buffer): boolean {
  const given = req.headers[SIGNATURE_HEADER] ?? req.headers[GITHUB_HEADER];
  if (typeof given !== "string") return false;
  const expected = Buffer.from(signBody(secret, body));
  const actual = Buffer.from(given.trim().toLowerCase());
  return actual.length === expected.length && timingSafeEqual(actual, expected);
}

/** A call's raw body, at most 1 MiB (413 beyond; the rest is read and thrown away). */
export function rawBody(req: IncomingMessage): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    req.on("data", (chunk: Buffer) => {
      size += chunk.length;
      if (size <= BODY_MAX) chunks.push(chunk);
    });
    req.on("end", () =>
      size > BODY_MAX
        ? reject(new HttpError(413, "That call's body is over 1 MB."))
        : resolve(Buffer.concat(chunks)),
    );
    req.on("error", reject);
  });
}
