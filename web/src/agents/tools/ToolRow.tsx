// One of the workspace's tools: what it is, what it needs, its switch and its note.
import { useState } from "react";
import { Button, Field, TextArea, Toggle } from "../../ui";
import type { ToolInfo } from "../clients/tools";
import { NOTE_MAX, type RequirementLine, type ToolState } from "./rules";

export interface ToolRowProps {
  tool: ToolInfo;
  state: ToolState;
  lines: readonly RequirementLine[];
  /** The viewer may switch it and edit its note. */
  editable: boolean;
  /** Why someone other than the owner can't change it. */
  lockedNote?: string | null;
  onChange(change: Partial<ToolState>): void;
  onTurnOnSessions(): void;
  turningOn: boolean;
}

export function ToolRow({
  tool,
  state,
  lines,
  editable,
  lockedNote,
  onChange,
  onTurnOnSessions,
  turningOn,
}: ToolRowProps) {
  const [editing, setEditing] = useState(false);
  const inert = lines.some((line) => !line.met);
  const defaultNote = (tool.defaultNote ?? "").trim();
  const note = state.note.trim();
  const changed = note !== defaultNote;
  const title = (
    <>
      <span className="pm-tool__label">{tool.label}</span>{" "}
      <code className="pm-tool__id">{tool.id}</code>
    </>
  );

  return (
    <li className="pm-tool" data-inert={inert || undefined} data-tool={tool.id}>
      {editable ? (
        <Toggle
          className="pm-tool__head"
          label={title}
          detail={tool.description}
          checked={state.enabled}
          onChange={(enabled) => onChange({ enabled })}
        />
      ) : (
        <div className="pm-tool__head pm-toggle">
          <span className="pm-toggle__text">
            <span className="pm-toggle__label">{title}</span>
            <span className="pm-toggle__detail">{tool.description}</span>
          </span>
          <span className="pm-tool__state">{state.enabled ? "On" : "Off"}</span>
        </div>
      )}

      {lines.length > 0 && (
        <ul className="pm-tool__needs">
          {lines.map((line) => (
            <li key={line.id} className="pm-tool__need" data-unmet={!line.met || undefined}>
              <span>{line.text}</span>
              {line.turnOn && (
                <Button
                  size="sm"
                  variant="secondary"
                  onClick={onTurnOnSessions}
                  disabled={turningOn}
                  aria-busy={turningOn || undefined}
                >
                  {turningOn ? "Turning on…" : "Turn on"}
                </Button>
              )}
            </li>
          ))}
        </ul>
      )}
      {lockedNote && <p className="pm-tool__locked">{lockedNote}</p>}

      {editing ? (
        <div className="pm-tool__noteedit">
          <Field
            label={`Note on ${tool.label}`}
            hint={
              state.enabled
                ? "Added to its instructions while the tool is on."
                : "Used once the tool is on."
            }
          >
            <TextArea
              rows={3}
              maxLength={NOTE_MAX}
              autoFocus
              placeholder={`When should it use ${tool.id}? Left empty, it gets no note.`}
              value={state.note}
              onChange={(e) => onChange({ note: e.target.value })}
            />
          </Field>
          <div className="pm-tool__noteactions">
            {changed &&
              (defaultNote ? (
                <Button
                  size="sm"
                  variant="ghost"
                  onClick={() => onChange({ note: tool.defaultNote ?? "" })}
                >
                  Reset to default
                </Button>
              ) : (
                <Button size="sm" variant="ghost" onClick={() => onChange({ note: "" })}>
                  Remove note
                </Button>
              ))}
            <Button size="sm" variant="secondary" onClick={() => setEditing(false)}>
              Done
            </Button>
          </div>
        </div>
      ) : (
        <>
          {note && (
            <p className="pm-tool__note">
              {note}
              {defaultNote && changed && <span className="pm-tool__edited"> (edited)</span>}
            </p>
          )}
          {editable && (
            <Button
              size="sm"
              variant="link"
              className="pm-tool__noteopen"
              onClick={() => setEditing(true)}
              aria-label={`${note ? "Edit note" : "Add note"} on ${tool.label}`}
            >
              {note ? "Edit note" : "Add note"}
            </Button>
          )}
        </>
      )}
    </li>
  );
}
