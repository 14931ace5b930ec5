// Fix: the text, the kind and when it expires; sends only what changed.
import { useId, useState, type KeyboardEvent } from "react";
import { Button, Select, TextArea } from "../../../ui";
import { MEMORY_KINDS, MEMORY_KIND_INFO, memoryKind } from "../rules";
import type { MemoryKind, MemoryRecord, MemoryReview } from "../types";
import { CONTENT_MAX, expiryOptions, fixChange, type ExpiryChoice } from "./phrases";

export interface FixFormProps {
  memory: MemoryRecord;
  /** Resolves once the change is answered (either way). */
  onSave(change: MemoryReview): Promise<void>;
  onCancel(): void;
}

const KIND_OPTIONS = MEMORY_KINDS.map((k) => ({
  value: k,
  label: `Kind: ${MEMORY_KIND_INFO[k].label}`,
}));

export function FixForm({ memory, onSave, onCancel }: FixFormProps) {
  const kind = memoryKind(memory);
  const [content, setContent] = useState(memory.content);
  const [draftKind, setDraftKind] = useState<MemoryKind>(kind);
  const [expiry, setExpiry] = useState<ExpiryChoice>("keep");
  const [saving, setSaving] = useState(false);
  // The choices read the time the form opened, as its "keep" choice does.
  const [opened] = useState(() => new Date());
  const hint = useId();
  const canSave = !!content.trim() && !saving;

  const save = async () => {
    if (!canSave) return;
    const change = fixChange(memory, { content, kind: draftKind, expiry }, kind, new Date());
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
        value={content}
        maxLength={CONTENT_MAX}
        rows={3}
        autoFocus
        onChange={(e) => setContent(e.target.value)}
        onKeyDown={onKeyDown}
      />
      <div className="pm-memfix__choices">
        <Select
          aria-label="Kind"
          options={KIND_OPTIONS}
          value={draftKind}
          onChange={(e) => setDraftKind(e.target.value as MemoryKind)}
        />
        <Select
          aria-label="Expires"
          options={expiryOptions(memory.expiresAt, opened)}
          value={expiry}
          onChange={(e) => setExpiry(e.target.value as ExpiryChoice)}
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
