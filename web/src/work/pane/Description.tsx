// The task's description, written in the page editor, and its "Done when".
import { Suspense, useEffect, useState } from "react";
import { LazyPageEditor } from "../../knowledge/editor/lazy";
import { Button, TextArea } from "../../ui";
import { Md } from "../todos/parts/Markdown";
import { useTodoChange } from "../todos/parts/useTodoChange";
import { isPendingSuggestion } from "../todos/rules";
import { longNotes, type Rights, type TaskRecord } from "./taskLogic";
import { useTaskWide } from "./wide";

export const DESCRIPTION_PLACEHOLDER =
  "Write it up: what this is, and what whoever does it should know.";
export const ACCEPTANCE_MAX = 4000;

export interface DescriptionEdit {
  /** The text being written; null while not editing. */
  draft: string | null;
  setDraft(text: string): void;
  open(notes: string): void;
  finish(): void;
}

/**
 * The editing state, kept by the pane itself: switching between the side and the wide sheet
 * rebuilds the sections, and an edit in progress must survive that.
 */
export function useDescriptionEdit(taskId: string): DescriptionEdit {
  const [wide, setWide] = useTaskWide();
  const [draft, setDraft] = useState<string | null>(null);
  // Set when the edit opened the pane wide, so finishing it goes back to the side.
  const [widened, setWidened] = useState(false);
  const [shownFor, setShownFor] = useState(taskId);
  if (shownFor !== taskId) {
    setShownFor(taskId);
    setDraft(null);
    setWidened(false);
  }
  return {
    draft,
    setDraft,
    open: (notes) => {
      setDraft(notes);
      if (!wide) {
        setWidened(true);
        setWide(true);
      }
    },
    finish: () => {
      setDraft(null);
      if (widened) {
        setWidened(false);
        setWide(false);
      }
    },
  };
}

export function Description({
  task,
  rights,
  edit,
}: {
  task: TaskRecord;
  rights: Rights;
  edit: DescriptionEdit;
}) {
  const change = useTodoChange(task.id);
  const [wide] = useTaskWide();
  const [more, setMore] = useState(false);
  const [saving, setSaving] = useState(false);
  const notes = task.notes ?? "";
  const { draft, setDraft, finish } = edit;
  const open = () => edit.open(notes);
  const save = async () => {
    if (draft === null) return;
    setSaving(true);
    const ok = await change({ notes: draft });
    setSaving(false);
    if (ok) finish();
  };

  if (draft !== null)
    return (
      <section className="tp-description tp-description--editing" data-takes-escape="">
        <Suspense fallback={<p className="td-muted">Loading…</p>}>
          <LazyPageEditor value={draft} onChange={setDraft} placeholder={DESCRIPTION_PLACEHOLDER} />
        </Suspense>
        <div className="td-actions">
          <Button size="sm" variant="ghost" onClick={finish}>
            Cancel
          </Button>
          <Button size="sm" variant="primary" disabled={saving} onClick={() => void save()}>
            Done
          </Button>
        </div>
      </section>
    );

  if (!notes)
    return rights.edit ? (
      <button type="button" className="td-link tp-description__add" onClick={open}>
        Add a description
      </button>
    ) : null;

  const clamped = !wide && !more && longNotes(notes);
  return (
    <section className="tp-description" data-clamped={clamped ? "1" : undefined}>
      <Md text={notes} className="tp-description__text" />
      <div className="td-actions">
        {clamped && (
          <Button size="sm" variant="ghost" onClick={() => setMore(true)}>
            Show more
          </Button>
        )}
        {rights.edit && (
          <Button size="sm" variant="ghost" onClick={open}>
            Edit description
          </Button>
        )}
      </div>
    </section>
  );
}

export function DoneWhen({ task, rights }: { task: TaskRecord; rights: Rights }) {
  const change = useTodoChange(task.id);
  const acceptance = task.acceptance ?? "";
  const [text, setText] = useState(acceptance);
  // Re-filled when another task shows or the server's text changes.
  useEffect(() => setText(acceptance), [task.id, acceptance]);
  const editable = rights.edit && !isPendingSuggestion(task);
  if (!acceptance && !(task.projectId && editable)) return null;
  return (
    <section className="tp-done-when">
      <h3 className="td-subhead">Done when</h3>
      {editable ? (
        <TextArea
          aria-label="Done when"
          rows={2}
          maxLength={ACCEPTANCE_MAX}
          placeholder="What a reviewer checks. Optional."
          value={text}
          onChange={(e) => setText(e.target.value)}
          onBlur={() => {
            const next = text.trim();
            if (next !== acceptance) void change({ acceptance: next });
          }}
        />
      ) : (
        <Md text={acceptance} />
      )}
    </section>
  );
}
