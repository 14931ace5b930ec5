// One row per saved project under "Last look": what its last look found, and its notes files.
import { todayAwareStamp } from "../../../../lib/dates";
import { Button } from "../../../../ui";
import type { Project, SnapshotEntry } from "../client";
import type { NotesAction } from "./edits";
import { lookRow } from "./lastLook";

export interface LookRowViewProps {
  project: Project;
  entry: SnapshotEntry | undefined;
  /** The notes action in flight, as "{action}:{projectId}:{file}". */
  busy: string | null;
  onNotes(project: Project, file: string, action: NotesAction): void;
}

export const notesBusyKey = (action: NotesAction, projectId: string, file: string) =>
  `${action}:${projectId}:${file}`;

export function LookRowView({ project, entry, busy, onNotes }: LookRowViewProps) {
  const row = lookRow(project, entry);
  const action = (file: string, act: NotesAction, label: string) => (
    <Button
      size="sm"
      variant="ghost"
      aria-label={`${label} ${file}`}
      disabled={busy !== null}
      aria-busy={busy === notesBusyKey(act, project.id, file) || undefined}
      onClick={() => onNotes(project, file, act)}
    >
      {label}
    </Button>
  );
  return (
    <li className="pm-reporter-look" aria-label={row.name}>
      <div className="pm-reporter-look__main">
        <div className="pm-reporter-look__name">
          <span className="pm-reporter-look__title">{row.name}</span>
          {row.branch && <code className="pm-reporter-look__branch">{row.branch}</code>}
        </div>
        <p className="pm-reporter-look__line">{row.line}</p>
        {row.hint && <p className="pm-reporter-look__hint">{row.hint}</p>}
        {row.skipped && <p className="pm-reporter-look__hint">{row.skipped}</p>}
        {row.notes.length > 0 && (
          <ul className="pm-reporter-look__files" aria-label={`${row.name}'s notes`}>
            {row.notes.map((n) => (
              <li key={n.file} className="pm-reporter-look__file">
                <code>{n.file}</code>
                <span className="pm-reporter-look__state">
                  {n.pinned ? "pinned" : "found"}
                  {n.counts}
                </span>
                <span className="pm-reporter-look__actions">
                  {n.pinned ? (
                    action(n.file, "unpin", "Unpin")
                  ) : (
                    <>
                      {action(n.file, "pin", "Pin")}
                      {action(n.file, "exclude", "Exclude")}
                    </>
                  )}
                </span>
              </li>
            ))}
          </ul>
        )}
        {row.excluded.length > 0 && (
          <ul className="pm-reporter-look__files" aria-label={`Notes ${row.name} won't use`}>
            {row.excluded.map((file) => (
              <li key={file} className="pm-reporter-look__file" data-excluded="">
                <code>{file}</code>
                <span className="pm-reporter-look__state">excluded</span>
                <span className="pm-reporter-look__actions">
                  {action(file, "include", "Include")}
                </span>
              </li>
            ))}
          </ul>
        )}
      </div>
      {row.collectedAt && (
        <span className="pm-reporter-look__stamp">{todayAwareStamp(row.collectedAt)}</span>
      )}
    </li>
  );
}
