// "Create a room": name with its slug and checks, topic, who can find it, and who to add.
import { useEffect, useMemo, useState, type FormEvent } from "react";
import { Button, Choices, Field, Modal, TextInput, useToast } from "../ui";
import { errorText } from "../lib/api/errors";
import { useWorkspace, type Conversation } from "../lib/live";
import { sendBus } from "../shell/bus";
import { PeoplePicker } from "./PeoplePicker";
import { NAME_FIELD_MAX, TOPIC_MAX, roomSlug, slugProblem } from "./names";
import { isolated } from "../lib/bidi";

export interface CreateRoomDialogProps {
  onClose: () => void;
}

export function CreateRoomDialog({ onClose }: CreateRoomDialogProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const workspaceName = ws.state.workspace?.name ?? "this workspace";
  const [typed, setTyped] = useState("");
  const [topic, setTopic] = useState("");
  const [isPrivate, setPrivate] = useState(false);
  const [chosen, setChosen] = useState<ReadonlySet<string>>(new Set());
  const [attempted, setAttempted] = useState(false);
  const [busy, setBusy] = useState(false);
  // The server's refusal stays until the name changes.
  const [refusal, setRefusal] = useState<{ typed: string; text: string } | null>(null);
  const [listed, setListed] = useState<readonly string[]>([]);

  // The public listing is read once; without it only the store's rooms count as taken.
  useEffect(() => {
    let live = true;
    ws.api.browseRooms<unknown>().then(
      (list) => {
        if (!live || !Array.isArray(list)) return;
        setListed(list.map((r) => (r as { name?: unknown }).name).filter(isString));
      },
      () => {},
    );
    return () => {
      live = false;
    };
  }, [ws.api]);

  const taken = useMemo(() => {
    const names = new Set(listed);
    for (const c of [...ws.state.conversations.values(), ...ws.state.archived.values()]) {
      if (c.kind === "room" && c.name) names.add(c.name);
    }
    return names;
  }, [listed, ws.state.conversations, ws.state.archived]);

  const slug = roomSlug(typed);
  const check = slugProblem(slug, taken);
  const problem = refusal && refusal.typed === typed ? refusal.text : check;
  const shown = typed !== "" || attempted;
  const meId = ws.me?.id;
  // Agents are added only to private rooms; in public ones anyone they're shared with mentions them.
  const candidates = [
    ...ws.people.filter((p) => p.id !== meId),
    ...(isPrivate ? ws.agents.filter((a) => !a.removedAt && ws.canUseAgent(a.id)) : []),
  ];

  const submit = async (event?: FormEvent) => {
    event?.preventDefault();
    setAttempted(true);
    // A refusal from the server shows until the name changes, but trying again is allowed.
    if (check || busy) return;
    const picked = candidates.filter((m) => chosen.has(m.id));
    setBusy(true);
    try {
      const room = await ws.api.createRoom({
        name: slug,
        topic: topic.trim(),
        private: isPrivate,
        memberIds: picked.filter((m) => m.kind !== "agent").map((m) => m.id),
        agentIds: isPrivate ? picked.filter((m) => m.kind === "agent").map((m) => m.id) : [],
      });
      ws.upsertConversation(room);
      const name = room.name ?? slug;
      toast(
        isPrivate
          ? isolated`Created #${name}. Only the people and agents in it can see it.`
          : `Created #${name}`,
      );
      onClose();
      sendBus("pellmora:open-conversation", { id: (room as Conversation).id });
    } catch (error) {
      setRefusal({ typed, text: errorText(error) });
      setBusy(false);
    }
  };

  const toggle = (id: string) =>
    setChosen((now) => {
      const next = new Set(now);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  return (
    <Modal
      onClose={onClose}
      width={520}
      className="pm-create-room"
      header={
        <div className="pm-room-dialog__head">
          <span>Create a room</span>
          <span className="pm-room-dialog__sub">
            Rooms are where people and agents work together.
          </span>
        </div>
      }
      label="Create a room"
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" form="pm-create-room-form" disabled={busy}>
            {busy ? "Creating…" : "Create room"}
          </Button>
        </>
      }
    >
      <form id="pm-create-room-form" className="pm-room-form" onSubmit={(e) => void submit(e)}>
        <Field
          label="Name"
          error={shown ? problem : null}
          hint={
            typed === ""
              ? "Lowercase letters, numbers and dashes. Spaces become dashes."
              : `People and agents mention it as #${slug}`
          }
        >
          <TextInput
            value={typed}
            maxLength={NAME_FIELD_MAX}
            placeholder="e.g. launch-plan"
            autoFocus
            onChange={(e) => setTyped(e.target.value)}
          />
        </Field>
        <Field label="Topic" hint="Optional. One line under the name; agents read it too.">
          <TextInput
            value={topic}
            maxLength={TOPIC_MAX}
            placeholder="What it's for"
            onChange={(e) => setTopic(e.target.value)}
          />
        </Field>
        <div>
          <Choices
            legend="Who can find it"
            value={isPrivate ? "private" : "public"}
            onChange={(id) => setPrivate(id === "private")}
            options={[
              {
                id: "public",
                label: "Public",
                detail: isolated`Anyone in ${workspaceName} can find it in Browse rooms and join.`,
              },
              {
                id: "private",
                label: "Private",
                detail:
                  "Only people and agents who are added. Hidden from everyone else, workspace owners included.",
              },
            ]}
          />
          <p className="pm-room-form__note">You can&apos;t change this once it&apos;s created.</p>
        </div>
        <section className="pm-room-form__people" aria-label="People to add">
          <h3 className="pm-room-form__label">
            {isPrivate ? "Add people and agents" : "Add people"}
            <span className="pm-room-form__note">
              {isPrivate
                ? " Agents added now can read everything said here. Others can be brought in later."
                : " Agents need no adding: anyone they're shared with can mention them here."}
            </span>
          </h3>
          <PeoplePicker
            candidates={candidates}
            chosen={chosen}
            onToggle={toggle}
            placeholder={isPrivate ? "Find people or agents" : "Find people"}
            emptyText="Nobody else is in this workspace yet."
            noMatch={(q) => `No one called “${q}”.`}
          />
        </section>
      </form>
    </Modal>
  );
}

function isString(x: unknown): x is string {
  return typeof x === "string";
}
