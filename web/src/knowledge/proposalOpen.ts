// Opening a proposal's decision dialog: the Knowledge view asks, the dialog's host answers.
// A request made while no host listens waits for the first one.

type Listener = (proposalId: string) => void;

const listeners = new Set<Listener>();
let waiting: string | null = null;

/** Asks the proposal dialog to show this proposal. */
export function openProposal(proposalId: string): void {
  if (listeners.size === 0) {
    waiting = proposalId;
    return;
  }
  for (const listener of [...listeners]) listener(proposalId);
}

/** The dialog's host listens here; a request that waited is handed over at once. */
export function onOpenProposal(listener: Listener): () => void {
  listeners.add(listener);
  if (waiting !== null) {
    const id = waiting;
    waiting = null;
    listener(id);
  }
  return () => {
    listeners.delete(listener);
  };
}
