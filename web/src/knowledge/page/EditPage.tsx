// Editing a page: title, tags and text, saved against the version editing started from. When
// someone saved in between, the server refuses and the edited text stays here to be copied.
import { Suspense, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useWorkspace } from "../../lib/live";
import { Banner, Button, Field, Spinner, TextInput, useCopyText, useToast } from "../../ui";
import { isVersionConflict, knowledgeClient, type Page, type PageEdit } from "../client";
import { LazyPageEditor } from "../editor/lazy";
import { parseTags } from "../tags";
import { TITLE_MAX } from "./NewPageDialog";

export const COPY_FAILED = "Couldn't copy your text";

export interface EditPageProps {
  page: Page;
  onCancel(): void;
  onSaved(page: Page): void;
  /** Drops the edit and loads the page again. */
  onReload(): void;
}

/** What Save sends: the title only when it changed, never for bios. */
export function pageEdit(
  start: Pick<Page, "kind" | "title" | "version">,
  fields: { title: string; tags: string; body: string },
): PageEdit {
  const title = fields.title.trim();
  return {
    ...(start.kind !== "bio" && title !== start.title ? { title } : {}),
    tags: parseTags(fields.tags),
    body: fields.body,
    baseVersion: start.version,
  };
}

export function EditPage({ page, onCancel, onSaved, onReload }: EditPageProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const copyText = useCopyText();
  // The page as editing began: later loads don't move the version this edit is based on.
  const [start] = useState(page);
  const [title, setTitle] = useState(page.title);
  const [tags, setTags] = useState(page.tags.join(", "));
  const [body, setBody] = useState(page.body);
  const [busy, setBusy] = useState(false);
  const [conflict, setConflict] = useState<string | null>(null);

  const changed = title !== start.title || tags !== start.tags.join(", ") || body !== start.body;
  const canSave = changed && !!title.trim() && !busy;

  const save = async () => {
    if (!canSave) return;
    setBusy(true);
    try {
      const { page: saved } = await knowledgeClient(ws.api).update(
        start.id,
        pageEdit(start, { title, tags, body }),
      );
      onSaved(saved);
    } catch (error) {
      if (isVersionConflict(error)) setConflict(errorText(error));
      else toast(errorText(error), { tone: "danger" });
      setBusy(false);
    }
  };

  const copy = async () => {
    let ok: boolean;
    try {
      ok = await copyText(body);
    } catch {
      ok = false;
    }
    if (!ok) toast(COPY_FAILED, { tone: "danger" });
  };

  return (
    <form
      className="pm-kb-edit"
      aria-label={`Editing ${start.title}`}
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      {conflict && (
        <Banner tone="danger">
          <span>{conflict}</span>
          <span className="pm-kb-edit__conflict">
            <Button size="sm" variant="secondary" onClick={() => void copy()}>
              Copy my text
            </Button>
            <Button size="sm" variant="ghost" onClick={onReload}>
              Reload the page
            </Button>
          </span>
        </Banner>
      )}
      {start.kind !== "bio" && (
        <Field label="Title">
          <TextInput
            maxLength={TITLE_MAX}
            value={title}
            onChange={(event) => setTitle(event.target.value)}
          />
        </Field>
      )}
      <Field label="Tags" hint="Separate them with commas, e.g. ops, onboarding">
        <TextInput value={tags} onChange={(event) => setTags(event.target.value)} />
      </Field>
      <Suspense fallback={<Spinner />}>
        <LazyPageEditor value={body} onChange={setBody} />
      </Suspense>
      <div className="pm-kb-edit__foot">
        <span className="pm-kb-muted">
          Saving makes version {start.version + 1}. Earlier ones stay in History.
        </span>
        <span className="pm-kb-grow" />
        <Button variant="ghost" onClick={onCancel}>
          Cancel
        </Button>
        <Button type="submit" disabled={!canSave}>
          Save
        </Button>
      </div>
    </form>
  );
}
