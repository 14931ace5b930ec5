import { useEffect } from "react";
import { Avatar, Button, Modal, personAvatar } from "../../ui";
import type { Member } from "../../lib/live";
import type { OutsiderChoice } from "./run";
import { outsiderPrompt } from "./rules";
import "./check.css";

const MAX_FACES = 4;

export interface PrivateRoomPromptProps {
  people: readonly Member[];
  room: string;
  onChoose: (choice: OutsiderChoice) => void;
}

/** Asks before a message reaches a private room whose mentioned people aren't in it. */
export function PrivateRoomPrompt({ people, room, onChoose }: PrivateRoomPromptProps) {
  const text = outsiderPrompt(people, room);
  // After the dialog has taken focus itself, so Enter adds them.
  useEffect(() => {
    document.querySelector<HTMLElement>(".pm-room-check [data-check-default]")?.focus();
  }, []);
  return (
    <Modal
      width={460}
      className="pm-room-check"
      header={text.title}
      onClose={() => onChoose("cancel")}
      footer={
        <>
          <Button variant="ghost" onClick={() => onChoose("cancel")}>
            Cancel
          </Button>
          <Button variant="secondary" onClick={() => onChoose("send")}>
            Send without adding
          </Button>
          <Button variant="primary" data-check-default onClick={() => onChoose("add")}>
            Add and send
          </Button>
        </>
      }
    >
      <div className="pm-room-check__faces" aria-hidden>
        {people.slice(0, MAX_FACES).map((p) => (
          <Avatar key={p.id} {...personAvatar(p)} size={36} />
        ))}
      </div>
      <p className="pm-room-check__body">{text.body}</p>
    </Modal>
  );
}
