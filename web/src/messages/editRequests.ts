// Edit requests for the page: the composer announces a message id (the up arrow in an empty
// composer) and the row of that id opens its inline editor.
type Listener = (messageId: string) => void;

const listeners = new Set<Listener>();

/** Asks the row of this message to open its editor. */
export function requestEdit(messageId: string): void {
  for (const listener of [...listeners]) listener(messageId);
}

export function subscribeEditRequests(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
