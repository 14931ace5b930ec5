// The guideline's editor, in the room's card and in the dialog of other conversations.
import { useState, type KeyboardEvent } from "react";
import { useWorkspace, type Conversation } from "../../../lib/live";
import { Button, TextArea, useToast } from "../../../ui";
import { useGuidelinesClient } from "../../clients/guidelines";
import { useAction } from "../../useAction";
import {
  GUIDELINE_CLEARED,
  GUIDELINE_PLACEHOLDER,
  GUIDELINE_SAVED,
  GUIDELINE_TITLE,
  counter,
  guidelineOf,
} from "./texts";

export interface GuidelineEditorProps {
  conversation: Conversation;
  /** Saved, cleared or cancelled. */
  onDone: () => void;
}

export function GuidelineEditor({ conversation, onDone }: GuidelineEditorProps) {
  const ws = useWorkspace();
  const client = useGuidelinesClient();
  const toast = useToast();
  const { busy, run } = useAction();
  const current = guidelineOf(conversation)?.text ?? "";
  const [text, setText] = useState(current);
  const count = counter(text);
  const canSave = !count.over && text.trim() !== current.trim() && busy === null;

  const save = (value: string) =>
    run(value ? "save" : "clear", async () => {
      const answer = await client.setGuideline(conversation.id, value);
      if (answer && typeof answer === "object" && answer.id) ws.upsertConversation(answer);
      toast(value ? GUIDELINE_SAVED : GUIDELINE_CLEARED);
      onDone();
    });
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      if (canSave) void save(text.trim());
    }
  };

  return (
    <form
      className="pm-guideline__editor"
      onSubmit={(event) => {
        event.preventDefault();
        if (canSave) void save(text.trim());
      }}
    >
      <TextArea
        rows={8}
        aria-label={GUIDELINE_TITLE}
        placeholder={GUIDELINE_PLACEHOLDER}
        value={text}
        invalid={count.over}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
        autoFocus
      />
      <div className="pm-guideline__bar">
        <span
          className={`pm-guideline__count${count.over ? " pm-guideline__count--over" : ""}`}
          aria-live="polite"
        >
          {count.text}
        </span>
        {current && (
          <Button
            size="sm"
            variant="ghost"
            disabled={busy === "clear"}
            onClick={() => void save("")}
          >
            Clear
          </Button>
        )}
        <Button size="sm" variant="secondary" onClick={onDone}>
          Cancel
        </Button>
        <Button size="sm" type="submit" disabled={!canSave}>
          {busy === "save" ? "Saving…" : "Save"}
        </Button>
      </div>
    </form>
  );
}
