// File contents from their signed addresses; a refused answer fails with its status. These go
// through the page's own fetch door, so tests can answer them.
import { httpFetch } from "../../lib/api/http";

export class LoadError extends Error {
  constructor(readonly status: number | null) {
    super(status ? `The server answered ${status}.` : "Couldn't load this file.");
  }
}

async function fetchOk(url: string, signal?: AbortSignal): Promise<Response> {
  let response: Response;
  try {
    response = await httpFetch(url, { signal, credentials: "omit" });
  } catch (error) {
    if (signal?.aborted) throw error;
    throw new LoadError(null);
  }
  if (!response.ok) throw new LoadError(response.status);
  return response;
}

/** The file's text; a refused answer or a failed connection rejects with a LoadError. */
export async function fetchText(url: string, signal?: AbortSignal): Promise<string> {
  return (await fetchOk(url, signal)).text();
}

/** The file's bytes, failing as `fetchText` does. */
export async function fetchBytes(url: string, signal?: AbortSignal): Promise<Uint8Array> {
  return new Uint8Array(await (await fetchOk(url, signal)).arrayBuffer());
}

/** The status a failed picture or player met, asked with a one-byte range. */
export async function probeStatus(url: string): Promise<number | null> {
  try {
    const response = await httpFetch(url, {
      headers: { Range: "bytes=0-0" },
      credentials: "omit",
    });
    void response.body?.cancel();
    return response.ok ? null : response.status;
  } catch {
    return null;
  }
}
