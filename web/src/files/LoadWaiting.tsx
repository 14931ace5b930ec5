import { Button } from "../ui";

export interface LoadWaitingProps {
  /** The class block: "pm-detail-tab" gives pm-detail-tab__error and __waiting. */
  block: string;
  /** Why it didn't load, or null while it loads. */
  error: string | null;
  onRetry: () => void;
  /** What shows while it loads; nothing when not given. */
  waiting?: string;
}

/** Something not shown yet: why it failed to load, with "Try again", or a waiting line. */
export function LoadWaiting({ block, error, onRetry, waiting }: LoadWaitingProps) {
  if (error) {
    return (
      <div className={`${block}__error`} role="alert">
        {error}
        <Button size="sm" variant="secondary" onClick={onRetry}>
          Try again
        </Button>
      </div>
    );
  }
  return waiting ? <p className={`${block}__waiting`}>{waiting}</p> : null;
}
