// Page settings: who looks after it, who it's for, who edits it, and deleting it.
import { useMemo, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useWorkspace } from "../../lib/live";
import { Button, Choices, ConfirmButton, Field, Modal, Select, useToast } from "../../ui";
import { knowledgeClient, type EditPolicy, type Page, type PageSettingsChange } from "../client";
import { sortKey } from "../list";
import { policyChoices } from "./policy";
import { EVERYONE_HINT, ROOM_HINT, roomChoices } from "./rooms";
import { isolated } from "../../lib/bidi";

export interface PageSettingsDialogProps {
  page: Page;
  onClose(): void;
  onSaved(): void;
  onDeleted(): void;
}

/** Only the fields that differ from the page. */
export function settingsChange(
  page: Pick<Page, "editPolicy" | "ownerId" | "roomId">,
  next: { editPolicy: EditPolicy; ownerId: string | null; roomId: string | null },
): PageSettingsChange {
  const change: PageSettingsChange = {};
  if (next.editPolicy !== page.editPolicy) change.editPolicy = next.editPolicy;
  if (next.ownerId !== page.ownerId) change.ownerId = next.ownerId;
  if (next.roomId !== page.roomId) change.roomId = next.roomId;
  return change;
}

export function PageSettingsDialog({ page, onClose, onSaved, onDeleted }: PageSettingsDialogProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const viewerId = ws.me?.id ?? null;
  const [ownerId, setOwnerId] = useState(page.ownerId ?? "");
  const [roomId, setRoomId] = useState(page.roomId ?? "");
  const [policy, setPolicy] = useState<EditPolicy>(page.editPolicy);
  const [busy, setBusy] = useState(false);

  const people = useMemo(
    () => [
      { value: "", label: "Workspace owners" },
      ...ws.people
        .filter((m) => !m.removedAt)
        .map((m) => ({ key: sortKey(m.displayName), m }))
        .sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0))
        .map(({ m }) => ({
          value: m.id,
          label: m.id === viewerId ? isolated`${m.displayName} (you)` : m.displayName,
        })),
    ],
    [ws.people, viewerId],
  );
  const rooms = useMemo(
    () => roomChoices(ws.state.conversations.values(), viewerId, page.roomId),
    [ws.state.conversations, viewerId, page.roomId],
  );
  const change = settingsChange(page, {
    editPolicy: policy,
    ownerId: ownerId || null,
    roomId: roomId || null,
  });
  const changed = Object.keys(change).length > 0;
  const keeper = !ownerId ? null : ownerId === viewerId ? "you" : ws.displayName(ownerId);

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } catch (error) {
      toast(errorText(error), { tone: "danger" });
      setBusy(false);
    }
  };
  const client = knowledgeClient(ws.api);
  const save = () =>
    run(async () => {
      await client.pageSettings(page.id, change);
      onSaved();
    });
  const remove = () =>
    run(async () => {
      await client.remove(page.id);
      toast(isolated`Deleted ${page.title}.`);
      onDeleted();
    });

  return (
    <Modal
      header="Page settings"
      width={540}
      onClose={onClose}
      footer={
        <>
          {page.kind === "topic" && (
            <ConfirmButton
              variant="ghost"
              icon="trash-2"
              disabled={busy}
              confirmLabel="Delete it and its history"
              onConfirm={() => void remove()}
            >
              Delete page
            </ConfirmButton>
          )}
          <span className="pm-kb-grow" />
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!changed || busy} onClick={() => void save()}>
            Save
          </Button>
        </>
      }
    >
      <div className="pm-kb-form">
        <Field
          label="Looked after by"
          hint="They decide its settings and the edits agents propose, with workspace owners."
        >
          <Select
            aria-label="Looked after by"
            options={people}
            value={ownerId}
            onChange={(event) => setOwnerId(event.target.value)}
          />
        </Field>
        {page.projectId ? (
          <Field
            label="Who it's for"
            hint="A project's page: only its members, and agents working in its rooms for them."
          >
            <p className="pm-kb-fixed">Project members</p>
          </Field>
        ) : (
          page.kind === "topic" && (
            <Field
              label="Who it's for"
              hint={
                page.fromMessage
                  ? "It was saved from a message, so it stays with that message's room."
                  : roomId
                    ? ROOM_HINT
                    : EVERYONE_HINT
              }
            >
              <Select
                aria-label="Who it's for"
                options={rooms}
                value={roomId}
                disabled={page.fromMessage}
                onChange={(event) => setRoomId(event.target.value)}
              />
              {"roomId" in change && (
                <p className="pm-kb-note">Moving it changes who can see it as soon as you save.</p>
              )}
            </Field>
          )
        )}
        <Choices
          legend="Who can edit it"
          options={policyChoices(keeper)}
          value={policy}
          onChange={(id) => setPolicy(id as EditPolicy)}
        />
        <p className="pm-kb-muted">Page “{page.slug}”: agents and [[links]] can name it by this.</p>
      </div>
    </Modal>
  );
}
