// The slash menu: the commands that match what follows "/", grouped when nothing follows it.
import { Fragment } from "react";
import { Icon, type IconName } from "../../ui";
import { GROUP_LABELS, usage, type MenuEntry } from "../index";
import type { CommandRecord } from "../types";
import "./commands.css";

export const commandIcon = (command: CommandRecord): IconName =>
  command.agentRun || command.source !== "builtin" ? "agent" : (command.icon as IconName);

/** The usage without the command's own name. */
export const argsUsage = (command: CommandRecord) => usage(command).replace(/^\/\S+\s?/, "");

export interface SlashMenuProps {
  entries: readonly MenuEntry[];
  active: number;
  grouped: boolean;
  onPick(index: number): void;
  onHover(index: number): void;
}

export function SlashMenu({ entries, active, grouped, onPick, onHover }: SlashMenuProps) {
  return (
    <div className="pm-slash">
      <div className="pm-slash__list" role="listbox" aria-label="Commands">
        {entries.map((entry, index) => {
          const { command, reason } = entry;
          const heading =
            grouped && (index === 0 || entries[index - 1]?.command.group !== command.group);
          return (
            <Fragment key={command.name}>
              {heading && (
                <div className="pm-slash__group" role="presentation">
                  {GROUP_LABELS[command.group]}
                </div>
              )}
              <div
                role="option"
                id={`pm-slash-${command.name}`}
                aria-selected={index === active}
                aria-disabled={reason ? true : undefined}
                className="pm-slash__item"
                data-active={index === active || undefined}
                data-unavailable={reason ? true : undefined}
                title={reason ?? undefined}
                onMouseDown={(event) => event.preventDefault()}
                onMouseEnter={() => onHover(index)}
                onClick={() => onPick(index)}
              >
                <Icon name={commandIcon(command)} size={16} className="pm-slash__icon" />
                <span className="pm-slash__name">/{command.name}</span>
                <span className="pm-slash__usage">{argsUsage(command)}</span>
                <span className="pm-slash__desc">{reason ?? command.description}</span>
              </div>
            </Fragment>
          );
        })}
      </div>
      <div className="pm-slash__foot" aria-hidden="true">
        <span>↑↓ move</span>
        <span>Enter or Tab pick</span>
        <span>Esc close</span>
        <span>// sends a slash</span>
      </div>
    </div>
  );
}

export interface HintLineProps {
  command: CommandRecord;
  /** Why it can't run here, or null. */
  reason: string | null;
}

/** Shown once arguments are being typed. */
export function HintLine({ command, reason }: HintLineProps) {
  const example = command.examples[0];
  const about =
    reason ?? (example ? `${command.description} · e.g. ${example}` : command.description);
  return (
    <div className="pm-slash-hint" data-unavailable={reason ? true : undefined}>
      <Icon name={commandIcon(command)} size={14} />
      <span className="pm-slash-hint__usage">{usage(command)}</span>
      <span className="pm-slash-hint__about">{about}</span>
      <span className="pm-slash-hint__key">
        <kbd>Enter</kbd> runs it
      </span>
    </div>
  );
}
