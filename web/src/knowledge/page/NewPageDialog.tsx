// New page: a title, who it's for, tags and who edits it; the page opens to be written.
import { useMemo, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useWorkspace } from "../../lib/live";
import { Button, Choices, Field, Modal, Select, TextInput, useToast } from "../../ui";
import { knowledgeClient, type EditPolicy } from "../client";
import { parseTags } from "../tags";
import { policyChoices } from "./policy";
import { EVERYONE_HINT, ROOM_HINT, roomChoices } from "./rooms";

export const TITLE_MAX = 120;

export interface NewPageDialogProps {
  /** The title a link to a missing page brings. */
  title?: string;
  onClose(): void;
  /** The page was made: open it to be written. */
  onCreated(pageId: string): void;
}

export function NewPageDialog({ title: given = "", onClose, onCreated }: NewPageDialogProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const [title, setTitle] = useState(given);
  const [roomId, setRoomId] = useState("");
  const [tags, setTags] = useState("");
  const [policy, setPolicy] = useState<EditPolicy>("members");
  const [busy, setBusy] = useState(false);
  const viewerId = ws.me?.id ?? null;
  const rooms = useMemo(
    () => roomChoices(ws.state.conversations.values(), viewerId),
    [ws.state.conversations, viewerId],
  );

  const create = async () => {
    const trimmed = title.trim();
    if (!trimmed || busy) return;
    setBusy(true);
    try {
      const { page } = await knowledgeClient(ws.api).create({
        title: trimmed,
        roomId: roomId || null,
        tags: parseTags(tags),
        editPolicy: policy,
      });
      onCreated(page.id);
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
      setBusy(false);
    }
  };

  return (
    <Modal
      header="New page"
      width={520}
      onClose={onClose}
      closeOnScrim={false}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!title.trim() || busy} onClick={() => void create()}>
            Create and write it
          </Button>
        </>
      }
    >
      <form
        className="pm-kb-form"
        onSubmit={(event) => {
          event.preventDefault();
          void create();
        }}
      >
        <Field label="Title">
          <TextInput
            autoFocus
            maxLength={TITLE_MAX}
            placeholder="e.g. How we deploy"
            value={title}
            onChange={(event) => setTitle(event.target.value)}
          />
        </Field>
        <Field label="Who it's for" hint={roomId ? ROOM_HINT : EVERYONE_HINT}>
          <Select
            aria-label="Who it's for"
            options={rooms}
            value={roomId}
            onChange={(event) => setRoomId(event.target.value)}
          />
        </Field>
        <Field
          label={
            <>
              Tags <span className="pm-kb-optional">Optional</span>
            </>
          }
          hint="Separate them with commas, e.g. ops, onboarding"
        >
          <TextInput value={tags} onChange={(event) => setTags(event.target.value)} />
        </Field>
        <Choices
          legend="Who can edit it"
          options={policyChoices("you")}
          value={policy}
          onChange={(id) => setPolicy(id as EditPolicy)}
        />
      </form>
    </Modal>
  );
}
