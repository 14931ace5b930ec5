// The guideline card of a room's details and its dialog for other conversations: a chunk of
// their own, fetched when one is first shown.
import { useMemo, useState } from "react";
import { renderBody, MarkdownSurface } from "../../../lib/markdown";
import { useWorkspace, type Conversation } from "../../../lib/live";
import { Button, Modal, Isolate } from "../../../ui";
import { GuidelineEditor } from "./GuidelineEditor";
import {
  GUIDELINE_EMPTY,
  GUIDELINE_TITLE,
  guidelineOf,
  isLong,
  placeName,
  updatedLine,
} from "./texts";
import "./guideline.css";

/** The guideline card of a room (room details' About). */
export function GuidelineCard({ room, now }: { room: Conversation; now?: Date }) {
  return (
    <section className="pm-guideline" aria-label={GUIDELINE_TITLE}>
      <GuidelineBody conversation={room} titled now={now} />
    </section>
  );
}

interface GuidelineBodyProps {
  conversation: Conversation;
  /** The card shows its title; the dialog has its own. */
  titled?: boolean;
  /** Opens in the editor (the dialog of a conversation without a guideline). */
  editing?: boolean;
  /** The editor closed; by default the guideline shows again. */
  onEditorDone?: () => void;
  now?: Date;
}

function GuidelineBody({
  conversation,
  titled,
  editing: startEditing,
  onEditorDone,
  now,
}: GuidelineBodyProps) {
  const ws = useWorkspace();
  const [editing, setEditing] = useState(!!startEditing);
  const [all, setAll] = useState(false);
  const guideline = guidelineOf(conversation);
  const html = useMemo(() => (guideline ? renderBody(guideline.text) : ""), [guideline]);
  const long = !!guideline && isLong(guideline.text);
  const edit = !editing && (
    <Button size="sm" variant="ghost" onClick={() => setEditing(true)}>
      {guideline ? "Edit" : "Write one"}
    </Button>
  );

  return (
    <>
      <div className="pm-guideline__head">
        {titled && <h4>{GUIDELINE_TITLE}</h4>}
        <p className="pm-guideline__lead">
          Every agent working in <Isolate>{placeName(conversation)}</Isolate> is told this,
          alongside its own instructions.
        </p>
        {edit}
      </div>
      {editing ? (
        <GuidelineEditor
          conversation={conversation}
          onDone={onEditorDone ?? (() => setEditing(false))}
        />
      ) : guideline ? (
        <>
          <MarkdownSurface
            html={html}
            className={`pm-guideline__text${long && !all ? " pm-guideline__text--clipped" : ""}`}
          />
          {long && (
            <Button size="sm" variant="link" onClick={() => setAll((v) => !v)}>
              {all ? "Show less" : "Show all"}
            </Button>
          )}
          <p className="pm-guideline__meta">{updatedLine(guideline, ws.me?.id, ws.member, now)}</p>
        </>
      ) : (
        <p className="pm-guideline__empty">{GUIDELINE_EMPTY}</p>
      )}
    </>
  );
}

/** A conversation's guideline as a dialog; written at once when there is none yet. */
export function GuidelineDialog({
  conversation,
  onClose,
}: {
  conversation: Conversation;
  onClose: () => void;
}) {
  const writing = !guidelineOf(conversation);
  return (
    <Modal header={GUIDELINE_TITLE} width={560} onClose={onClose} closeOnScrim={false}>
      <div className="pm-guideline pm-guideline--dialog">
        <GuidelineBody
          key={conversation.id}
          conversation={conversation}
          editing={writing}
          onEditorDone={writing ? onClose : undefined}
        />
      </div>
    </Modal>
  );
}
