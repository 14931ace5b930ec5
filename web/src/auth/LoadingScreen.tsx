import { DragStrip, Wordmark } from "./AuthFrame";

export function LoadingScreen({ status = "Opening…" }: { status?: string }) {
  return (
    <div className="pm-loading">
      <DragStrip />
      <div className="pm-loading__body" role="status" aria-live="polite">
        <Wordmark size={40} />
        <div className="pm-loading__bar" aria-hidden="true">
          <span />
        </div>
        <div className="pm-loading__status">{status}</div>
      </div>
    </div>
  );
}
