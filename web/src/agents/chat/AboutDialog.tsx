// "About this agent": whose it is, where and how it runs, and what it may do on its own.
import { Button, Modal, StatusDot } from "../../ui";
import { aboutRows, type ChatFacts } from "./logic";

export interface AboutDialogProps {
  facts: ChatFacts;
  /** Opens the agent's settings; absent for those who don't manage it. */
  onSettings: (() => void) | null;
  onClose(): void;
}

export function AboutDialog({ facts, onSettings, onClose }: AboutDialogProps) {
  return (
    <Modal
      width={460}
      header={`About ${facts.name}`}
      onClose={onClose}
      footer={
        onSettings && (
          <Button variant="secondary" icon="settings-2" onClick={onSettings}>
            Agent settings
          </Button>
        )
      }
    >
      <dl className="pm-chat__about">
        {aboutRows(facts).map((row) => (
          <div key={row.label} className="pm-chat__about-row">
            <dt>{row.label}</dt>
            <dd>
              {row.dot && (
                <span aria-hidden>
                  <StatusDot status={row.dot} />
                </span>
              )}
              {row.text}
            </dd>
          </div>
        ))}
      </dl>
    </Modal>
  );
}
