/** The error of every server request. `message` is shown to users as it stands. */
export class ApiError extends Error {
  /** The HTTP status; 0 when the server was not reached, the request was refused before sending, or an upload was cancelled. */
  readonly status: number;
  /** The parsed JSON body of the error reply; empty when there was none. */
  readonly data: Record<string, unknown>;

  constructor(message: string, status: number, data: Record<string, unknown> = {}) {
    super(message);
    this.name = "ApiError";
    this.status = status;
    this.data = data;
  }
}

export function isApiError(error: unknown): error is ApiError {
  return error instanceof ApiError;
}

/** A value thrown anywhere, as a sentence for the user. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}
