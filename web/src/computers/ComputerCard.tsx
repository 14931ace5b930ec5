import { useState, type KeyboardEvent } from "react";
import { WorkspaceComputerSwitch } from "../agents/ownership";
import { Button, ConfirmButton, Icon, TerminalBlock, TextInput, Toggle, Isolate } from "../ui";
import { AlwaysOnBadge } from "./AlwaysOn";
import {
  alwaysOnDetail,
  computerSpecs,
  deviceIcon,
  removeConfirmation,
  stateLine,
  type AgentState,
  type Computer,
  type OfflineAlert,
} from "./cards";
import type { UpdateNote } from "./start";
import type { WslComputer } from "./thisComputer";

export interface ComputerCardProps {
  computer: Computer;
  wsl: WslComputer | null;
  newestClaude: string | null;
  /** The owner's name for teammates' computers; null for the viewer's own. */
  ownerName: string | null;
  isThis: boolean;
  machine: string;
  agents: { id: string; name: string; state: AgentState }[];
  alert: OfflineAlert | null;
  updateNote: (UpdateNote & { from: string; to: string }) | null;
  now: Date;
  canRename: boolean;
  canNewToken: boolean;
  canRemove: boolean;
  canAlwaysOn: boolean;
  onRename(name: string): void;
  onNewToken(): void;
  onRemove(): void;
  onAlwaysOn(on: boolean): void;
  /** WSL upkeep, for the owner of a WSL computer set up here. */
  onWsl?: (action: "restart" | "update") => void;
}

export function ComputerCard(p: ComputerCardProps) {
  const g = p.computer;
  const specs = computerSpecs(g, p.wsl, p.newestClaude);
  const [showHelp, setShowHelp] = useState(false);
  const distro = p.wsl?.distro ?? null;
  const agentNames = p.agents.map((a) => ({ id: a.id, displayName: a.name, kind: "agent" }));
  return (
    <article className="pm-computer" aria-label={g.name} data-online={g.online === true}>
      <header className="pm-computer__head">
        <Icon name={deviceIcon(g)} size={20} className="pm-computer__icon" />
        <div className="pm-computer__titles">
          <div className="pm-computer__name">
            {p.canRename ? (
              <NameField name={g.name} onSave={p.onRename} />
            ) : (
              <strong>{g.name}</strong>
            )}
            {g.alwaysOn === true && <AlwaysOnBadge />}
            {p.ownerName && <span className="pm-computers-muted">· {p.ownerName}</span>}
            {p.isThis && <span className="pm-computers-muted">· this {p.machine}</span>}
          </div>
          <div className="pm-computer__state" data-online={g.online === true}>
            {stateLine(g, p.now)}
          </div>
        </div>
      </header>
      <dl className="pm-computer__specs">
        {specs.map((s) => (
          <div key={s.label}>
            <dt>{s.label}</dt>
            <dd>
              {s.value}
              {s.update && <span className="pm-computer__update">update</span>}
            </dd>
          </div>
        ))}
        {p.agents.length > 0 && (
          <div>
            <dt>Runs</dt>
            <dd>
              {p.agents.map((a) => (
                <span key={a.id} className="pm-computer__agent" data-state={a.state}>
                  {a.name} <span className="pm-computers-muted">{a.state}</span>
                </span>
              ))}
            </dd>
          </div>
        )}
      </dl>
      {p.alert && (
        <div className="pm-computer__alert" role="status">
          <p>
            {p.alert.waiting && <strong>{p.alert.waiting} </strong>}
            {p.alert.text}
            {p.alert.more && (
              <>
                {" "}
                <Button variant="link" size="sm" onClick={() => setShowHelp((s) => !s)}>
                  {showHelp ? "Less" : "What to do"}
                </Button>
              </>
            )}
          </p>
          {showHelp && p.alert.more && <OfflineHelpText help={p.alert.more} />}
        </div>
      )}
      {p.updateNote && <UpdateNoteView note={p.updateNote} />}
      {p.canAlwaysOn && (
        <Toggle
          label="Always on"
          detail={alwaysOnDetail(g)}
          checked={g.alwaysOn === true}
          onChange={p.onAlwaysOn}
        />
      )}
      {/* Its owner's, while agents can belong to the workspace. */}
      <WorkspaceComputerSwitch gatewayId={g.id} />
      <div className="pm-computers-actions">
        {p.onWsl && distro && (
          <>
            <Button variant="secondary" size="sm" onClick={() => p.onWsl?.("restart")}>
              Restart
            </Button>
            <ConfirmButton
              confirmLabel={`Reinstall the gateway in ${distro}`}
              onConfirm={() => p.onWsl?.("update")}
            >
              Update the gateway
            </ConfirmButton>
          </>
        )}
        {p.canNewToken && (
          <ConfirmButton confirmLabel="Disconnect and make a new token" onConfirm={p.onNewToken}>
            New token
          </ConfirmButton>
        )}
        {p.canRemove && (
          <ConfirmButton
            icon="trash-2"
            confirmLabel={removeConfirmation(distro, agentNames)}
            onConfirm={p.onRemove}
          >
            Remove
          </ConfirmButton>
        )}
      </div>
    </article>
  );
}

function NameField({ name, onSave }: { name: string; onSave(name: string): void }) {
  const [text, setText] = useState<string | null>(null);
  if (text === null) {
    return (
      <button
        type="button"
        className="pm-computer__rename"
        title="Rename"
        onClick={() => setText(name)}
      >
        <strong>{name}</strong>
        <Icon name="pencil" size={12} />
      </button>
    );
  }
  const save = () => {
    const next = text.trim();
    setText(null);
    if (next !== "" && next !== name) onSave(next);
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") save();
    if (e.key === "Escape") {
      e.stopPropagation();
      setText(null);
    }
  };
  return (
    <TextInput
      aria-label="Computer name"
      autoFocus
      value={text}
      maxLength={60}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={onKey}
      onBlur={save}
    />
  );
}

function OfflineHelpText({ help }: { help: NonNullable<OfflineAlert["more"]> }) {
  switch (help.kind) {
    case "docker":
      return (
        <>
          <p>Check its container on the server. It restarts on its own unless it was stopped:</p>
          <TerminalBlock
            label="Terminal · on the server"
            lines={[
              "docker ps --filter name=pellmora-gateway",
              "docker logs --tail 50 pellmora-gateway",
            ]}
          />
          <p>
            If it says the token was rejected, choose New token on <Isolate>{help.name}</Isolate>{" "}
            and start it again with the new one.
          </p>
        </>
      );
    case "wake":
      return (
        <>
          <p>
            Wake <Isolate>{help.name}</Isolate>. The gateway starts again when you log in there; if
            it doesn't, run:
          </p>
          <TerminalBlock lines={["npx pellmora-gateway@latest service install"]} />
          <p>It reconnects with its existing token and picks up waiting requests.</p>
        </>
      );
    default:
      return <p>{help.text}</p>;
  }
}

function UpdateNoteView({ note }: { note: UpdateNote & { from: string; to: string } }) {
  if (note.kind === "server-older") return <p className="pm-computer__note">{note.text}</p>;
  return (
    <div className="pm-computer__note">
      <p>
        <strong>Gateway update available</strong> {note.from} → {note.to}
      </p>
      <p>{note.text}</p>
      {note.command && <TerminalBlock lines={[note.command]} />}
    </div>
  );
}
