// The blocks of a rich message, with the answers only the viewer sees and the form dialog.
import { useMemo } from "react";
import { IconButton } from "../../ui";
import { useMessageSlots } from "../slots";
import type { Block, MessageRecord, PrivateAnswer } from "../types";
import { BlocksContext, FieldScopeContext, RenderBlockContext, type FieldScope } from "./env";
import { CardBlockView, RelayEventCard } from "../events/lazy";
import { cardShows, showsCardAsEvent } from "../events/show";
import { FormDialog } from "./forms";
import { blocksClass, isRelayMessage, visibleBlocks } from "./logic";
import { Md } from "./parts";
import { ReadOnlyBlocks } from "./ReadOnlyBlocks";
import { BlockList, renderBlock } from "./renderBlock";
import { useMessageBlocks } from "./useBlocksEnv";
import "./blocks.css";

export { FormDialog, type FormDialogProps } from "./forms";
export { ReadOnlyBlocks } from "./ReadOnlyBlocks";

export interface BlocksViewProps {
  message: MessageRecord;
  /** Only these block types. */
  types?: string[];
  /** Without the message's card and its relay-card frame. */
  bare?: boolean;
  /** Buttons that only open a link stay (default true). */
  keepLinks?: boolean;
}

export function BlocksView({ message, types, bare, keepLinks = true }: BlocksViewProps) {
  const view = useMessageBlocks(message);
  const { env, values, setValue } = view;
  const slots = useMessageSlots();
  const blocks = message.blocks;
  const relay = isRelayMessage(message, env.member(message.authorMemberId)?.kind);
  // A relay's card with content reads as an event card, its link buttons left out.
  const asEvent = !bare && !types && showsCardAsEvent(message, relay ? "relay" : undefined);
  const placed = useMemo(
    () =>
      visibleBlocks(Array.isArray(blocks) ? blocks : [], {
        types,
        keepLinks: keepLinks && !asEvent,
      }),
    [blocks, types, keepLinks, asEvent],
  );
  const scope: FieldScope = useMemo(
    () => ({ inForm: false, values, setValue, errors: {} }),
    [values, setValue],
  );
  const hasEvent = placed.some((p) => p.block.type === "event");
  const rawCard = message.card && typeof message.card === "object" ? message.card : null;
  const card =
    !bare && !types && !hasEvent && !asEvent && rawCard && cardShows(rawCard) ? rawCard : null;
  const actions = asEvent ? placed.filter((p) => p.block.type === "actions") : [];
  const rest = asEvent ? placed.filter((p) => p.block.type !== "actions") : placed;
  const unlinked = Array.isArray(message.card?.unlinked) ? message.card.unlinked : [];
  const prompt =
    !bare && relay && message.bot?.kind === "github" && unlinked.length > 0
      ? slots.githubPrompt?.(message)
      : null;
  if (!placed.length && !card && !asEvent && !prompt && !view.privates.length && !view.dialog)
    return null;

  return (
    <BlocksContext.Provider value={env}>
      <FieldScopeContext.Provider value={scope}>
        <RenderBlockContext.Provider value={renderBlock}>
          <div
            className={
              bare
                ? "pm-blocks pm-blocks--bare"
                : asEvent
                  ? "pm-blocks"
                  : blocksClass(message, relay)
            }
          >
            {asEvent && <RelayEventCard message={message} actions={actions} />}
            {card && <CardBlockView card={card} messageId={message.id} name="card" />}
            {prompt}
            <BlockList placed={rest} />
          </div>
          {view.privates.map((answer, i) => (
            <PrivateAnswerView key={i} answer={answer} onDismiss={() => view.dismissPrivate(i)} />
          ))}
          {view.dialog && (
            <FormDialog
              dialog={view.dialog}
              errors={view.dialogErrors}
              busy={env.busy === `submit/${view.dialog.callback_id ?? ""}`}
              onClose={view.closeDialog}
              onSubmit={view.submitDialog}
            />
          )}
        </RenderBlockContext.Provider>
      </FieldScopeContext.Provider>
    </BlocksContext.Provider>
  );
}

/** An answer only the viewer sees: its text and its blocks, read-only. */
export function PrivateAnswerView({
  answer,
  label = "Only you can see this",
  onDismiss,
}: {
  answer: PrivateAnswer;
  /** The head line; "Only you can see this" when absent. */
  label?: string;
  onDismiss?: () => void;
}) {
  const blocks: Block[] = Array.isArray(answer.blocks) ? answer.blocks : [];
  return (
    <div className="pm-blocks-private" role="note">
      <div className="pm-blocks-private__head">
        <span className="pm-blocks-private__label">{label}</span>
        {onDismiss && <IconButton icon="x" size="sm" label="Dismiss" onClick={onDismiss} />}
      </div>
      <Md text={answer.text} className="pm-blocks-private__text" />
      {blocks.length > 0 && <ReadOnlyBlocks blocks={blocks} />}
    </div>
  );
}
