// A task card sent without its task block: drawn like the block's card, from the message's own
// card data, and opened the same way.
import { useMemo } from "react";
import { BlocksContext, type BlocksEnv } from "../../../messages/blocks/env";
import { TaskCardBlock } from "../../../messages/blocks/TaskCard";
import { useReadOnlyEnv, useSharedEnv } from "../../../messages/blocks/useBlocksEnv";
import type { Block, BlockState, MessageRecord } from "../../../messages/types";

const CARD_ID = "task-card";
const BLOCK = { type: "task" } as Block;

export function TaskCardSpecial({ message }: { message: MessageRecord }) {
  const base = useReadOnlyEnv();
  const shared = useSharedEnv();
  const card = message.taskCard;
  const env = useMemo<BlocksEnv>(
    () => ({
      ...base,
      readOnly: false,
      message,
      stateOf: (id) => (id === CARD_ID ? ({ task: card } as BlockState) : undefined),
      openTask: shared.openTask,
      approveRun: shared.approveRun,
    }),
    [base, shared, message, card],
  );
  return (
    <BlocksContext.Provider value={env}>
      <TaskCardBlock block={BLOCK} id={CARD_ID} />
    </BlocksContext.Provider>
  );
}
