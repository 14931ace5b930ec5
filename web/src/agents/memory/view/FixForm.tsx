// Fix: the text, the kind and when it expires; sends only what changed.
import { useId, useState, type KeyboardEvent } from "react";
import { Button, Select, TextArea } from "../../../ui";
import { MEMORY_KINDS, MEMORY_KIND_INFO, memoryKind } from "../rules";
import type { MemoryKind, MemoryRecord, MemoryReview } from "../types";
import { CONTENT_MAX, expiryOptions, fixChange, type ExpiryChoice } from "./phrases";
import type { OpenFix } from "./rowStates";

export interface FixFormProps {
  memory: MemoryRecord;
  /** What has been typed and chosen, kept by the list while the row comes and goes. */
  draft: OpenFix;
  onDraft(change: Partial<OpenFix>): void;
  /** Takes focus as it opens; not when a row scrolled back in shows it again. */
  autoFocus: boolean;
  /** Resolves once the change is answered (either way). */
  onSave(change: MemoryReview): Promise<void>;
  onCancel(): void;
}

const KIND_OPTIONS = MEMORY_KINDS.map((k) => ({
  value: k,
  label: `Kind: ${MEMORY_KIND_INFO[k].label}`,
}));

export function FixForm({ memory, draft, onDraft, autoFocus, onSave, onCancel }: FixFormProps) {
  const kind = memoryKind(memory);
  const [saving, setSaving] = useState(false);
  const hint = useId();
  const canSave = !!draft.content.trim() && !saving;

  const save = async () => {
    if (!canSave) return;
    const change = fixChange(memory, draft, kind, new Date());
    if (!Object.keys(change).length) return onCancel();
    setSaving(true);
    try {
      await onSave(change);
    } finally {
      setSaving(false);
    }
  };

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      void save();
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      onCancel();
    }
  };

  return (
    <div className="pm-memfix" role="group" aria-label="Fix this memory">
      <TextArea
        aria-label="Memory"
        aria-describedby={hint}
        value={draft.content}
        maxLength={CONTENT_MAX}
        rows={3}
        autoFocus={autoFocus}
        onChange={(e) => onDraft({ content: e.target.value })}
        onKeyDown={onKeyDown}
      />
      <div className="pm-memfix__choices">
        <Select
          aria-label="Kind"
          options={KIND_OPTIONS}
          value={draft.kind}
          onChange={(e) => onDraft({ kind: e.target.value as MemoryKind })}
        />
        <Select
          aria-label="Expires"
          // The choices read the time the form opened, as its "keep" choice does.
          options={expiryOptions(memory.expiresAt, draft.opened)}
          value={draft.expiry}
          onChange={(e) => onDraft({ expiry: e.target.value as ExpiryChoice })}
        />
      </div>
      <p className="pm-memfix__hint" id={hint}>
        A changed text starts fresh any session that was given the old one. ⌘/Ctrl + Enter saves.
      </p>
      <div className="pm-memfix__actions">
        <Button size="sm" onClick={() => void save()} disabled={!canSave}>
          Save
        </Button>
        <Button size="sm" variant="ghost" onClick={onCancel}>
          Cancel
        </Button>
      </div>
    </div>
  );
}
