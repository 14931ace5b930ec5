// One memory in the chat panel: its kind, text, where it came from and when, and a forget
// button for those the viewer may change.
import { countOf } from "../../../lib/dates";
import { Badge, Icon, IconButton } from "../../../ui";
import { kindInfo, memoryDate } from "../../memory/rules";
import type { MemoryRecord } from "../../memory/types";
import { forgetLabel, rowSource, type SourceNames } from "./phrases";

export interface MemoryRowProps {
  memory: MemoryRecord;
  names: SourceNames;
  /** It was fresh when the panel opened. */
  isNew: boolean;
  onForget(memoryId: string): void;
}

export function MemoryRow({ memory, names, isNew, onForget }: MemoryRowProps) {
  const kind = kindInfo(memory.kind);
  const recalled = memory.recallCount ?? 0;
  return (
    <li className="pm-chat-memory__row">
      <span className="pm-chat-memory__glyph" data-kind={memory.kind ?? "fact"} title={kind.label}>
        <Icon name={kind.icon} size={14} />
      </span>
      <div className="pm-chat-memory__main">
        <p className="pm-chat-memory__content">{memory.content}</p>
        <p className="pm-chat-memory__meta">
          <span>{rowSource(memory, names)}</span>
          <span> · {memoryDate(memory.createdAt)}</span>
          {recalled > 0 && <span> · recalled {countOf(recalled, "time")}</span>}
          {isNew && <Badge className="pm-chat-memory__new">New</Badge>}
        </p>
      </div>
      {memory.canChange !== false && (
        <IconButton
          icon="x"
          size="sm"
          label={forgetLabel(memory.content)}
          className="pm-chat-memory__forget"
          onClick={() => onForget(memory.id)}
        />
      )}
    </li>
  );
}
