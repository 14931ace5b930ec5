import { useEffect, useState } from "react";
import { Button } from "../ui";
import { useConnection, useLiveWorkspace, type ConnectionStatus } from "../lib/live";
import "./conversation.css";

export interface ConnectionBarViewProps {
  connection: ConnectionStatus;
  /** Seconds until the next try, as last reported; counted down here every second. */
  retryIn: number | null;
  /** A new report restarts the countdown even with the same number. */
  report?: unknown;
  onRetry(): void;
}

/** The bar under the header while the realtime connection is not online. */
export function ConnectionBarView({
  connection,
  retryIn,
  report,
  onRetry,
}: ConnectionBarViewProps) {
  const [left, setLeft] = useState(retryIn);
  useEffect(() => {
    setLeft(retryIn);
    if (retryIn === null || retryIn <= 0) return;
    const timer = setInterval(() => setLeft((n) => (n === null || n <= 1 ? 0 : n - 1)), 1_000);
    return () => clearInterval(timer);
  }, [retryIn, report]);

  if (connection === "online") return null;
  if (connection === "connecting") {
    return (
      <div className="pm-connbar" role="status">
        <strong>Reconnecting…</strong> You can keep reading. New messages will appear when the
        connection is back.
      </div>
    );
  }
  const retrying = left !== null && left > 0 ? ` Retrying in ${left}s.` : " Retrying…";
  return (
    <div className="pm-connbar pm-connbar--offline" role="status">
      <strong>You're offline.</strong>
      {retrying} You can read, but sending is paused until you're back.{" "}
      <Button variant="link" size="sm" onClick={onRetry}>
        Retry now
      </Button>
    </div>
  );
}

export function ConnectionBar() {
  const state = useConnection();
  const { retryNow } = useLiveWorkspace();
  return (
    <ConnectionBarView
      connection={state.connection}
      retryIn={state.retryIn}
      report={state}
      onRetry={retryNow}
    />
  );
}
