// Blocks of private answers and dialogs: shown as usual, and nothing in them answers back.
import { useMemo } from "react";
import type { Block } from "../types";
import { BlocksContext, FieldScopeContext, RenderBlockContext, type FieldScope } from "./env";
import { placeBlocks } from "./logic";
import { BlockList, renderBlock } from "./renderBlock";
import { useReadOnlyEnv } from "./useBlocksEnv";
import "./blocks.css";

const NO_FIELDS: FieldScope = { inForm: false, values: {}, setValue: () => {}, errors: {} };

export function ReadOnlyBlocks({ blocks }: { blocks: Block[] }) {
  const env = useReadOnlyEnv();
  const placed = useMemo(() => placeBlocks(Array.isArray(blocks) ? blocks : [], "p"), [blocks]);
  if (placed.length === 0) return null;
  return (
    <BlocksContext.Provider value={env}>
      <FieldScopeContext.Provider value={NO_FIELDS}>
        <RenderBlockContext.Provider value={renderBlock}>
          <div className="pm-blocks pm-blocks--readonly" data-readonly="">
            <BlockList placed={placed} />
          </div>
        </RenderBlockContext.Provider>
      </FieldScopeContext.Provider>
    </BlocksContext.Provider>
  );
}
