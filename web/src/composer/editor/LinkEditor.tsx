// "Add a link" / "Edit link": the text and the address of a link in the composer.
import type { Editor } from "@tiptap/react";
import { useState, type FormEvent } from "react";
import { Button, Field, Modal, TextInput } from "../../ui";
import { applyLink, linkTarget, removeLink } from "./linkEdit";
import { linkAddress } from "./links";

export interface LinkEditorProps {
  editor: Editor;
  onClose: () => void;
}

export function LinkEditor({ editor, onClose }: LinkEditorProps) {
  const [target] = useState(() => linkTarget(editor));
  const [text, setText] = useState(target.text);
  const [link, setLink] = useState(target.href);
  const [error, setError] = useState<string | null>(null);

  const save = (event?: FormEvent) => {
    event?.preventDefault();
    const address = linkAddress(link);
    if (!address.ok) {
      setError(address.error);
      return;
    }
    applyLink(editor, target.range, text, address.href);
    onClose();
  };

  const remove = () => {
    removeLink(editor, target.range);
    onClose();
  };

  return (
    <Modal
      onClose={onClose}
      header={target.editing ? "Edit link" : "Add a link"}
      width={420}
      className="pm-link-editor"
      footer={
        <>
          {target.editing && (
            <Button variant="ghost" onClick={remove}>
              Remove link
            </Button>
          )}
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button onClick={() => save()}>Save</Button>
        </>
      }
    >
      <form className="pm-link-editor__form" onSubmit={save}>
        <Field label="Text">
          <TextInput
            value={text}
            placeholder="What it says"
            onChange={(event) => setText(event.target.value)}
          />
        </Field>
        <Field label="Link" error={error}>
          <TextInput
            value={link}
            placeholder="https://"
            autoFocus
            onChange={(event) => {
              setLink(event.target.value);
              setError(null);
            }}
          />
        </Field>
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
