// Writing a bio: what someone looks after, what they're working towards, and anything else.
import { useMemo, useState } from "react";
import { useWorkspace } from "../../lib/live";
import { Button, Field, TextArea } from "../../ui";
import { knowledgeClient, type Bio } from "../client";
import { useSending } from "../sending";
import { bioCacheFor } from "./cache";
import "./bios.css";

export const BIO_FIELD_MAX = 20_000;

const FIELDS = [
  {
    key: "responsibilities",
    label: "Responsibilities",
    hint: "What you look after: areas, systems, customers, decisions people bring to you.",
  },
  {
    key: "goals",
    label: "Current goals",
    hint: "What you're working towards this month or quarter.",
  },
  {
    key: "more",
    label: "Anything else",
    hint: "How you like to work, when you're around. Markdown works.",
  },
] as const;

type Fields = Pick<Bio, "responsibilities" | "goals" | "more">;

export interface BioEditorProps {
  memberId: string;
  bio: Bio;
  /** Saved: the bio should load again. */
  onSaved(): void;
  onCancel(): void;
}

export function BioEditor({ memberId, bio, onSaved, onCancel }: BioEditorProps) {
  const ws = useWorkspace();
  const { busy, send } = useSending();
  const client = useMemo(() => knowledgeClient(ws.api), [ws.api]);
  const [fields, setFields] = useState<Fields>({
    responsibilities: bio.responsibilities,
    goals: bio.goals,
    more: bio.more,
  });
  const tooLong = FIELDS.some((f) => fields[f.key].length > BIO_FIELD_MAX);

  const save = () =>
    send(
      () =>
        client.saveBio(memberId, {
          ...fields,
          ...(bio.page ? { baseVersion: bio.page.version } : {}),
        }),
      () => {
        bioCacheFor(ws.api).forget(memberId);
        onSaved();
      },
    );

  return (
    <form
      className="kb-bio-editor"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      {FIELDS.map((f) => (
        <Field
          key={f.key}
          label={f.label}
          hint={f.hint}
          error={
            fields[f.key].length > BIO_FIELD_MAX ? "Keep it under 20,000 characters." : undefined
          }
        >
          <TextArea
            rows={f.key === "more" ? 6 : 4}
            value={fields[f.key]}
            onChange={(event) => setFields({ ...fields, [f.key]: event.target.value })}
          />
        </Field>
      ))}
      <p className="kb-bio-editor__note">
        Everyone in the workspace, and their agents, can read it.
      </p>
      <div className="kb-bio-editor__actions">
        <Button variant="ghost" disabled={busy} onClick={onCancel}>
          Cancel
        </Button>
        <Button type="submit" disabled={busy || tooLong}>
          Save
        </Button>
      </div>
    </form>
  );
}
