/**
 * Runs a change of the app: an answer carrying the app replaces it (else the app reloads), the
 * lists are refreshed and `done` toasts; a failure toasts its message and leaves the view as it
 * was. Resolves whether it worked.
 */
export type Act = (run: () => Promise<unknown>, done?: string) => Promise<boolean>;
