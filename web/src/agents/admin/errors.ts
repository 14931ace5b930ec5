// A failed create or save of an agent, as errors on the fields they concern.
import { isApiError } from "../../lib/api/errors";
import type { DraftErrors } from "../draft/types";

export const HANDLE_TAKEN = "Another member already uses that handle.";
export const NAME_MISSING = "Give it a name.";
export const SOMETHING_WRONG = "Something went wrong.";

export function mapAgentError(error: unknown): DraftErrors {
  if (isApiError(error) && error.status === 409) return { handle: HANDLE_TAKEN };
  if (!(error instanceof Error)) return { general: SOMETHING_WRONG };
  const message = error.message.trim();
  const handle = /^handle:\s*/i.exec(message);
  if (handle) return { handle: `Use ${message.slice(handle[0].length)}` };
  if (/^name:/i.test(message)) return { name: NAME_MISSING };
  if (/computer/i.test(message)) return { computer: message };
  return { general: message || SOMETHING_WRONG };
}
