// "An instruction for your assistant": the text made from a room and a project name, made
// anew on every change until the user edits it, to download as AGENTS.md or copy.
import { useMemo, useState } from "react";
import { errorText } from "../../lib/api";
import { saveText } from "../../desktop";
import { useWorkspace } from "../../lib/live";
import { SettingsGroup } from "../../settings";
import { Button, Field, Select, TextArea, TextInput, useCopyFeedback, useToast } from "../../ui";
import { PROJECT_MAX, instructionText } from "./instruction";

const COPIED_MS = 1800;

export interface InstructionPartProps {
  workspace: string | null;
  server: string | null;
}

export function InstructionPart({ workspace, server }: InstructionPartProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const { copied, copy } = useCopyFeedback(COPIED_MS);
  const [roomId, setRoomId] = useState("");
  const [project, setProject] = useState("");
  const [edited, setEdited] = useState<string | null>(null);

  const meId = ws.me?.id;
  const rooms = useMemo(
    () =>
      [...ws.state.conversations.values()]
        .filter((c) => c.kind === "room" && !!meId && (c.memberIds ?? []).includes(meId))
        .map((c) => ({ id: c.id, name: c.name ?? "", private: !!c.private }))
        .sort((a, b) => a.name.localeCompare(b.name)),
    [ws.state.conversations, meId],
  );
  const room = rooms.find((r) => r.id === roomId) ?? null;
  const handles = ws.agents.filter((a) => a.handle && ws.canUseAgent(a.id)).map((a) => a.handle!);
  const generated = instructionText({ room, project, workspace, server, agentHandles: handles });
  const text = edited ?? generated;

  const download = async () => {
    try {
      const path = await saveText("AGENTS.md", text);
      toast(path ? `Saved to ${path}` : "Downloaded AGENTS.md");
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  };

  return (
    <SettingsGroup title="An instruction for your assistant">
      <div className="pm-instruction">
        <p className="pm-connect-muted">
          Paste this into its CLAUDE.md, AGENTS.md or custom instructions. It says how to ask your
          agents and when to post a project's updates to its room. Read it and delete what you don't
          need.
        </p>
        <div className="pm-instruction__fields">
          <Field label="Room for the project's updates">
            <Select
              aria-label="Room for the project's updates"
              placeholder="Pick a room…"
              value={roomId}
              options={rooms.map((r) => ({
                value: r.id,
                label: r.private ? `${r.name} (private)` : `#${r.name}`,
              }))}
              onChange={(e) => setRoomId(e.target.value)}
            />
          </Field>
          <Field label="Project" hint="What you call it. The room's name if empty.">
            <TextInput
              value={project}
              maxLength={PROJECT_MAX}
              placeholder={room?.name || "pellmora"}
              onChange={(e) => setProject(e.target.value)}
            />
          </Field>
        </div>
        <TextArea
          aria-label="Instruction"
          rows={14}
          value={text}
          spellCheck={false}
          onChange={(e) => setEdited(e.target.value)}
        />
        <div className="pm-instruction__actions">
          <Button icon="download" onClick={() => void download()}>
            Download as AGENTS.md
          </Button>
          <Button
            variant="secondary"
            icon={copied ? "check" : "copy"}
            onClick={() => void copy(text)}
          >
            {copied ? "Copied" : "Copy instruction"}
          </Button>
          {edited !== null && (
            <Button variant="ghost" icon="rotate-ccw" onClick={() => setEdited(null)}>
              Start over
            </Button>
          )}
        </div>
      </div>
    </SettingsGroup>
  );
}
