// One record: its fields with editors, "Save changes" sending only what changed, "Delete", the
// stamp of who added and changed it, and its discussion.
import { useEffect, useMemo, useRef, useState } from "react";
import type { Member } from "../../lib/api/types";
import { todayAwareStamp } from "../../lib/dates";
import { escapeTakenAbove } from "../../shell/sidePanel";
import { Button, ConfirmButton, IconButton, TextArea, useToast } from "../../ui";
import { FieldEditor } from "./FieldEditor";
import {
  changedFields,
  COMMENT_MAX,
  draftOf,
  fieldsOf,
  labelOf,
  parseDrafts,
  personName,
  recordStamp,
  recordTitle,
  type EntityDef,
  type ReadContext,
} from "./logic";
import type { DataClient, DataRecord, Env, RecordNote } from "./model";
import { ValueView } from "./ValueView";
import { errorText } from "../../lib/api/errors";

export interface RecordPanelProps {
  api: Pick<DataClient, "updateRecord" | "deleteRecord" | "comments" | "comment">;
  appId: string;
  env: Env;
  entityName: string;
  entity: EntityDef;
  recordId: string;
  /** The record as the list has it, shown until the panel's own load answers. */
  listed: DataRecord | null;
  canEdit: boolean;
  ctx: ReadContext;
  people: readonly Member[];
  onSaved(record: DataRecord): void;
  onDeleted(id: string): void;
  onClose(): void;
}

const draftsOf = (record: DataRecord, entity: EntityDef): Record<string, unknown> =>
  Object.fromEntries(
    fieldsOf(entity).map(([name, def]) => [name, draftOf(record.data[name], def)]),
  );

export function RecordPanel(props: RecordPanelProps) {
  const { api, appId, env, entity, recordId, listed, canEdit, ctx, people } = props;
  const toast = useToast();
  const [loaded, setLoaded] = useState<DataRecord | null>(null);
  const [notes, setNotes] = useState<RecordNote[] | null>(null);
  const record = loaded?.id === recordId ? loaded : listed;
  const [drafts, setDrafts] = useState<Record<string, unknown> | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [reply, setReply] = useState("");
  const aside = useRef<HTMLElement>(null);
  const { onClose } = props;

  // Escape closes the panel before it goes back from the page, which sees the panel take the
  // key. Not from a field, whose typing it would throw away, nor under a menu or dialog.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      const target = event.target as Element | null;
      if (target?.closest?.("input, textarea, select, [contenteditable='true']")) return;
      if (escapeTakenAbove(document, aside.current)) return;
      event.preventDefault();
      onClose();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [onClose]);

  useEffect(() => {
    let live = true;
    setNotes(null);
    setDrafts(null);
    setError(null);
    api.comments(appId, recordId, env).then(
      (answer) => {
        if (!live) return;
        setLoaded(answer.record);
        setNotes(answer.comments);
      },
      (failure: unknown) => live && toast(errorText(failure), { tone: "danger" }),
    );
    return () => {
      live = false;
    };
  }, [api, appId, recordId, env, toast]);

  const shownDrafts = useMemo(
    () => drafts ?? (record ? draftsOf(record, entity) : {}),
    [drafts, record, entity],
  );

  if (!record) {
    return (
      <aside className="pm-data-panel" aria-label="Record" ref={aside} data-takes-escape="">
        <p className="pm-data-muted">Loading…</p>
      </aside>
    );
  }

  const save = async () => {
    const parsed = parseDrafts(entity, shownDrafts);
    if ("error" in parsed) {
      setError(parsed.error);
      return;
    }
    const data = changedFields(record.data, parsed.data);
    setError(null);
    if (Object.keys(data).length === 0) {
      toast("Saved");
      return;
    }
    setSaving(true);
    try {
      const saved = await api.updateRecord(appId, record.id, env, data);
      setLoaded(saved);
      setDrafts(null);
      props.onSaved(saved);
      toast("Saved");
    } catch (failure) {
      toast(errorText(failure), { tone: "danger" });
    } finally {
      setSaving(false);
    }
  };

  const remove = async () => {
    try {
      await api.deleteRecord(appId, record.id, env);
      props.onDeleted(record.id);
    } catch (failure) {
      toast(errorText(failure), { tone: "danger" });
    }
  };

  const send = async () => {
    const body = reply.trim();
    if (!body) return;
    try {
      const note = await api.comment(appId, record.id, env, body);
      setNotes((list) => [...(list ?? []), note]);
      setReply("");
    } catch (failure) {
      toast(errorText(failure), { tone: "danger" });
    }
  };

  return (
    <aside className="pm-data-panel" aria-label="Record" ref={aside} data-takes-escape="">
      <header className="pm-data-panel__head">
        <div>
          <div className="pm-data-muted">{labelOf(props.entityName, entity)}</div>
          <h3 className="pm-data-panel__title">{recordTitle(record, entity)}</h3>
        </div>
        <IconButton icon="x" label="Close" size="sm" onClick={props.onClose} />
      </header>
      {!canEdit && (
        <p className="pm-data-muted">Agents keep these records: people read them here.</p>
      )}
      <div className="pm-data-panel__fields">
        {fieldsOf(entity).map(([name, def]) => {
          const label = labelOf(name, def);
          return (
            <div className="pm-data-panel__field" key={name}>
              <div className="pm-data-panel__label">
                {label}
                {def.required ? <span className="pm-data-muted"> · required</span> : null}
              </div>
              {canEdit ? (
                <FieldEditor
                  label={label}
                  def={def}
                  value={shownDrafts[name]}
                  people={people}
                  onChange={(value) => setDrafts({ ...shownDrafts, [name]: value })}
                />
              ) : (
                <ValueView value={record.data[name]} def={def} ctx={ctx} />
              )}
            </div>
          );
        })}
      </div>
      {error && (
        <p className="pm-data-error" role="alert">
          {error}
        </p>
      )}
      {canEdit && (
        <div className="pm-data-panel__actions">
          <Button variant="primary" size="sm" disabled={saving} onClick={() => void save()}>
            Save changes
          </Button>
          <ConfirmButton
            size="sm"
            variant="danger"
            confirmLabel="Delete this record"
            onConfirm={() => void remove()}
          >
            Delete
          </ConfirmButton>
        </div>
      )}
      <p className="pm-data-muted pm-data-panel__stamp">{recordStamp(record, ctx)}</p>
      <section className="pm-data-panel__talk" aria-label="Discussion">
        <h4>Discussion</h4>
        {notes && notes.length === 0 && <p className="pm-data-muted">No comments yet.</p>}
        <ul className="pm-data-notes">
          {(notes ?? []).map((note) => (
            <li key={note.id}>
              <div className="pm-data-note__head">
                <strong>{personName(ctx.member(note.authorId))}</strong>
                <span className="pm-data-muted">{todayAwareStamp(note.createdAt, ctx.now)}</span>
              </div>
              <div className="pm-data-note__body">{note.body}</div>
            </li>
          ))}
        </ul>
        <TextArea
          aria-label="Add a comment"
          placeholder="Add a comment"
          rows={2}
          maxLength={COMMENT_MAX}
          value={reply}
          onChange={(e) => setReply(e.target.value)}
        />
        <Button size="sm" disabled={!reply.trim()} onClick={() => void send()}>
          Comment
        </Button>
      </section>
    </aside>
  );
}
