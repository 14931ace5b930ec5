// The transcription and memory clients, over the main client's transport.
import type { Api } from "../../lib/api/client";
import type { MemoryStatus, WorkspaceSettings } from "./types";

type Transport = Pick<Api, "call">;

const TRANSCRIPTION = "/api/workspace/settings/transcription";
const MEMORY = "/api/workspace/settings/memory";

export function transcriptionClient({ call }: Transport) {
  return {
    save: (body: object) => call<WorkspaceSettings>("PUT", TRANSCRIPTION, body),
    remove: () => call<WorkspaceSettings>("DELETE", TRANSCRIPTION),
    test: () => call<unknown>("POST", `${TRANSCRIPTION}/test`, {}),
  };
}

export function memoryClient({ call }: Transport) {
  return {
    save: (body: object) => call<WorkspaceSettings>("PUT", MEMORY, body),
    remove: () => call<WorkspaceSettings>("DELETE", MEMORY),
    test: () => call<unknown>("POST", `${MEMORY}/test`, {}),
    status: () => call<MemoryStatus>("GET", `${MEMORY}/status`),
  };
}
