// The blocks of a rich message, with the answers only the viewer sees and the form dialog.
import { useMemo } from "react";
import { IconButton } from "../../ui";
import { useMessageSlots } from "../slots";
import type { Block, MessageRecord, PrivateAnswer } from "../types";
import { BlocksContext, FieldScopeContext, RenderBlockContext, type FieldScope } from "./env";
import { CardFallback } from "./contentBlocks";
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

const CARD_CONTENT = ["eyebrow", "state", "meta", "body", "items", "code", "title"];

function cardWithContent(card: MessageRecord["card"]): Record<string, unknown> | null {
  if (!card || typeof card !== "object") return null;
  return CARD_CONTENT.some((key) => {
    const v = card[key];
    return Array.isArray(v) ? v.length > 0 : !!v;
  })
    ? card
    : null;
}

export function BlocksView({ message, types, bare, keepLinks = true }: BlocksViewProps) {
  const view = useMessageBlocks(message);
  const { env, values, setValue } = view;
  const slots = useMessageSlots();
  const blocks = message.blocks;
  const placed = useMemo(
    () => visibleBlocks(Array.isArray(blocks) ? blocks : [], { types, keepLinks }),
    [blocks, types, keepLinks],
  );
  const scope: FieldScope = useMemo(
    () => ({ inForm: false, values, setValue, errors: {} }),
    [values, setValue],
  );
  const hasEvent = placed.some((p) => p.block.type === "event");
  const card = !bare && !types && !hasEvent ? cardWithContent(message.card) : null;
  const relay = isRelayMessage(message, env.member(message.authorMemberId)?.kind);
  const unlinked = Array.isArray(message.card?.unlinked) ? message.card.unlinked : [];
  const prompt =
    !bare && relay && message.bot?.kind === "github" && unlinked.length > 0
      ? slots.githubPrompt?.(message)
      : null;
  if (!placed.length && !card && !prompt && !view.privates.length && !view.dialog) return null;

  return (
    <BlocksContext.Provider value={env}>
      <FieldScopeContext.Provider value={scope}>
        <RenderBlockContext.Provider value={renderBlock}>
          <div className={bare ? "pm-blocks pm-blocks--bare" : blocksClass(message, relay)}>
            {card && <CardFallback card={card} />}
            {prompt}
            <BlockList placed={placed} />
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
