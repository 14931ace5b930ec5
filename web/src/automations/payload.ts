// What a webhook caller sent, as plain text. Callers are outside the workspace, so their payloads
// are shown as text only: never rendered as Markdown or HTML.

/** JSON indented two spaces (JSON text too), anything else as it came; "" for nothing. */
export function payloadText(payload: unknown): string {
  if (payload == null) return "";
  if (typeof payload === "string") {
    const trimmed = payload.trim();
    if (trimmed.startsWith("{") || trimmed.startsWith("[")) {
      try {
        return JSON.stringify(JSON.parse(trimmed), null, 2);
      } catch {
        // Not JSON after all: shown as sent.
      }
    }
    return payload;
  }
  try {
    return JSON.stringify(payload, null, 2) ?? String(payload);
  } catch {
    return String(payload);
  }
}

/** A held call's preview, "(empty)" when blank. */
export function heldPreview(preview: string | null | undefined): string {
  return preview?.trim() ? preview : "(empty)";
}
