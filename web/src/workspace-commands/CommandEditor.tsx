// A workspace command's editor: its name, agent, instructions, approval and who may use it.
import { useId, useMemo, useState } from "react";
import type { WorkspaceCommand } from "../lib/api/commands";
import type { Member } from "../lib/api/types";
import { errorText } from "../lib/api";
import { firstName, useLive, useWorkspace } from "../lib/live";
import {
  Button,
  Choices,
  Field,
  Modal,
  Select,
  TextArea,
  TextInput,
  Toggle,
  useToast,
} from "../ui";
import { useCommands } from "../messages/polls/useCommands";
import { checkCommandName, NAME_HINT } from "./names";
import { PickList } from "./parts";
import { formOf, plural, saveBody, type CommandForm } from "./wordings";
import { isolated } from "../lib/bidi";

const INTRO =
  "People type it at the start of a message. Its agent gets your instructions with what they wrote, and answers in the thread.";
const INSTRUCTIONS_HINT =
  "What the agent is asked each time. {text} is what was typed after the command, {thread} the thread's first message, {room} where it was used, {me} who used it.";
const DESCRIPTION_MAX = 200;
const TEMPLATE_MAX = 8000;

export interface CommandEditorProps {
  command: WorkspaceCommand | null;
  commands: readonly WorkspaceCommand[];
  agents: readonly Member[];
  onClose(): void;
  onSaved(saved: WorkspaceCommand): void;
}

export function CommandEditor({ command, commands, agents, onClose, onSaved }: CommandEditorProps) {
  const ws = useWorkspace();
  const client = useCommands();
  const toast = useToast();
  const workspaceName = useLive((s) => s.workspace?.name ?? "the workspace");
  const [form, setForm] = useState<CommandForm>(() => formOf(command, agents[0]?.id ?? ""));
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const set = (patch: Partial<CommandForm>) => setForm((f) => ({ ...f, ...patch }));
  const whoId = useId();

  const check = checkCommandName(form.name, commands, command?.id ?? null);
  const agent = ws.member(form.agentId);
  const agentName = agent?.displayName ?? "its agent";
  const workdir = typeof agent?.agent?.workdir === "string" ? agent.agent.workdir : "";
  const ownerId = agent?.agent?.ownerMemberId ?? null;
  const approvalDetail =
    ownerId && ownerId === ws.me?.id
      ? isolated`You own ${agentName}, so you approve each use by someone else before it starts.`
      : isolated`${ownerId ? firstName(ws.displayName(ownerId)) : "A workspace owner"}, who owns ${agentName}, approves each use before it starts.`;
  const people = useMemo(
    () => ws.people.filter((p) => !p.removedAt && p.kind === "human"),
    [ws.people],
  );
  const rooms = useMemo(
    () =>
      [...ws.state.conversations.values()]
        .filter((c) => c.kind === "room" && !c.archivedAt)
        .sort((a, b) => (a.name ?? "").localeCompare(b.name ?? "")),
    [ws.state.conversations],
  );
  const canSave = check.valid && form.template.trim() !== "" && !!agent && !saving;

  const save = async () => {
    setSaving(true);
    setFailure(null);
    const body = saveBody(form, check.name);
    try {
      const saved = command
        ? await client.updateCommand(command.id, body)
        : await client.createCommand(body);
      toast(`/${saved.name} is ${command ? "saved" : "ready"}. Type / in a message to use it.`);
      onSaved(saved);
    } catch (e) {
      setFailure(errorText(e));
      setSaving(false);
    }
  };

  return (
    <Modal
      header={command ? `/${command.name}` : "New command"}
      onClose={onClose}
      closeOnScrim={false}
      className="pm-wcmd-editor"
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!canSave} onClick={() => void save()}>
            {saving ? "Saving…" : "Save"}
          </Button>
        </>
      }
    >
      <div className="pm-wcmd-editor__body">
        <p className="pm-wcmd__muted">{INTRO}</p>
        <Field label="Name" hint={NAME_HINT} error={check.error}>
          <TextInput
            mono
            invalid={!!check.error}
            placeholder="deploy-staging"
            value={form.name}
            onChange={(e) => set({ name: e.target.value.replace(/^\//, "").toLowerCase() })}
          />
        </Field>
        <Field label="Agent" hint={workdir ? `Works in ${workdir}` : "The agent that runs it."}>
          <Select
            aria-label="Agent"
            value={form.agentId}
            options={agents.map((a) => ({ value: a.id, label: a.displayName }))}
            onChange={(e) => set({ agentId: e.target.value })}
          />
        </Field>
        <Field label="Description" hint="One line in the / menu.">
          <TextInput
            maxLength={DESCRIPTION_MAX}
            placeholder="Deploy a branch to staging"
            value={form.description}
            onChange={(e) => set({ description: e.target.value })}
          />
        </Field>
        <Field label="Instructions" hint={INSTRUCTIONS_HINT}>
          <TextArea
            rows={6}
            maxLength={TEMPLATE_MAX}
            value={form.template}
            onChange={(e) => set({ template: e.target.value })}
          />
        </Field>
        <Field
          label="Folder"
          hint="Optional: a folder inside the agent's working folder to run in, like apps/api."
        >
          <TextInput mono value={form.folder} onChange={(e) => set({ folder: e.target.value })} />
        </Field>
        <h3 className="pm-wcmd-editor__head">Before it runs</h3>
        <Toggle
          label="Needs approval"
          detail={approvalDetail}
          checked={form.requiresApproval}
          onChange={(on) => set({ requiresApproval: on })}
        />
        <Toggle
          label="On"
          detail="Off hides it from the / menu, for everyone."
          checked={form.enabled}
          onChange={(on) => set({ enabled: on })}
        />
        <h3 className="pm-wcmd-editor__head" id={whoId}>
          Who can use it
        </h3>
        <p className="pm-wcmd__muted">They also need {agentName} shared with them.</p>
        <Choices
          name={whoId}
          value={form.audience}
          onChange={(id) => set({ audience: id as CommandForm["audience"] })}
          options={[
            { id: "everyone", label: `Everyone in ${workspaceName}` },
            { id: "people", label: "People you choose" },
            {
              id: "rooms",
              label: "Members of rooms you choose",
              detail: "As people join or leave a room, so does who can use it.",
            },
          ]}
        />
        {form.audience === "people" && (
          <PickList
            caption={
              form.audienceMembers.length
                ? `${form.audienceMembers.length} chosen.`
                : "Pick at least one."
            }
            items={people.map((p) => ({
              id: p.id,
              label: p.displayName,
              note: p.handle ? `@${p.handle}` : undefined,
            }))}
            chosen={form.audienceMembers}
            onChange={(audienceMembers) => set({ audienceMembers })}
          />
        )}
        {form.audience === "rooms" && (
          <PickList
            caption="Rooms"
            items={rooms.map((r) => ({
              id: r.id,
              label: `#${r.name}`,
              note: plural(r.memberIds?.length ?? 0, "member"),
            }))}
            chosen={form.audienceRooms}
            onChange={(audienceRooms) => set({ audienceRooms })}
          />
        )}
        {failure && (
          <p className="pm-wcmd__error" role="alert">
            {failure}
          </p>
        )}
      </div>
    </Modal>
  );
}
