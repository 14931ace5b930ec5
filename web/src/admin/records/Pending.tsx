/** What a part shows until its first answer: "Loading…", or why it couldn't load. */
export function Pending({ error }: { error: string | null }) {
  return error ? (
    <p className="rec-error" role="alert">
      {error}
    </p>
  ) : (
    <p className="rec-muted">Loading…</p>
  );
}
