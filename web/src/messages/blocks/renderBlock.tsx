// One block by its type; unknown types render nothing.
import { ChartBlock, CHART_TYPES, TableBlock } from "./charts";
import type { Block } from "../types";
import {
  CalloutBlock,
  CodeBlock,
  ColumnsBlock,
  ContextBlock,
  DetailsBlock,
  DiffBlock,
  FactsBlock,
  FileBlock,
  GalleryBlock,
  HeaderBlock,
  ImageBlock,
  LinkBlock,
  ListBlock,
  PersonBlock,
  QuoteBlock,
  RoomBlock,
  SectionBlock,
  StatusBlock,
  StepsBlock,
  VideoBlock,
} from "./contentBlocks";
import { CardBlock, EventBlockView } from "../events/lazy";
import { ElementRow } from "./elements";
import { FormBlock } from "./forms";
import { elementsOf } from "./logic";
import {
  ApprovalBlock,
  ChecklistBlock,
  ClaimBlock,
  PollBlock,
  RsvpBlock,
  SurveyBlock,
} from "./sharedBlocks";
import { TaskCardBlock } from "./TaskCard";

const CHARTS: ReadonlySet<string> = new Set(CHART_TYPES);

export function renderBlock(block: Block, id: string): React.ReactNode {
  const props = { block, id };
  if (CHARTS.has(block.type)) return <ChartBlock block={block} />;
  switch (block.type) {
    case "header":
      return <HeaderBlock {...props} />;
    case "section":
      return <SectionBlock {...props} />;
    case "context":
      return <ContextBlock {...props} />;
    case "divider":
      return <hr className="pm-blocks__divider" />;
    case "columns":
      return <ColumnsBlock {...props} />;
    case "callout":
      return <CalloutBlock {...props} />;
    case "quote":
      return <QuoteBlock {...props} />;
    case "code":
      return <CodeBlock {...props} />;
    case "list":
      return <ListBlock {...props} />;
    case "details":
      return <DetailsBlock {...props} />;
    case "table":
      return <TableBlock block={block} />;
    case "facts":
      return <FactsBlock {...props} />;
    case "status":
      return <StatusBlock {...props} />;
    case "steps":
      return <StepsBlock {...props} />;
    case "card":
      return <CardBlock {...props} />;
    case "event":
      return <EventBlockView block={block} />;
    case "image":
      return <ImageBlock {...props} />;
    case "gallery":
      return <GalleryBlock {...props} />;
    case "video":
      return <VideoBlock {...props} />;
    case "file":
      return <FileBlock />;
    case "link":
      return <LinkBlock {...props} />;
    case "person":
      return <PersonBlock {...props} />;
    case "room":
      return <RoomBlock {...props} />;
    case "diff":
      return <DiffBlock {...props} />;
    case "actions":
      return <ElementRow elements={elementsOf(block)} blockId={id} />;
    case "form":
      return <FormBlock {...props} />;
    case "poll":
    case "quiz":
      return <PollBlock {...props} />;
    case "checklist":
      return <ChecklistBlock {...props} />;
    case "approval":
      return <ApprovalBlock {...props} />;
    case "claim":
      return <ClaimBlock {...props} />;
    case "rsvp":
      return <RsvpBlock {...props} />;
    case "survey":
      return <SurveyBlock {...props} />;
    case "task":
      return <TaskCardBlock {...props} />;
    default:
      return null;
  }
}

/** A list of placed blocks, each in its own slot so a block's own state stays with it. */
export function BlockList({ placed }: { placed: { block: Block; id: string }[] }) {
  return (
    <>
      {placed.map((p) => (
        <div key={p.id} className="pm-blocks__block" data-type={p.block.type}>
          {renderBlock(p.block, p.id)}
        </div>
      ))}
    </>
  );
}
