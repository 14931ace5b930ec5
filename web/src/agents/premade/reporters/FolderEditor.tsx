import { AgentFolderField } from "../../../computers/AgentFolderField";
import type { Gateway } from "../../../lib/api/types";
import { Button, IconButton, TextInput } from "../../../ui";
import { gatewayInfo } from "../../admin/types";
import { emptyRow, MAX_FOLDERS, withPath, type FolderRow } from "./folders";
import "./reporters.css";

export interface FolderEditorProps {
  rows: readonly FolderRow[];
  onChange(rows: FolderRow[]): void;
  /** The computer the folders are on: it decides whether its folder picker is offered. */
  computer: Gateway | null | undefined;
}

/** The folders a reporter reads, each with the notes files it keeps its to-dos in. */
export function FolderEditor({ rows, onChange, computer }: FolderEditorProps) {
  const host = gatewayInfo(computer ?? undefined).hostname;
  const change = (at: number, row: FolderRow) => onChange(rows.map((r, i) => (i === at ? row : r)));
  return (
    <div className="pm-reporter-folders">
      {rows.map((row, i) => {
        const n = i + 1;
        return (
          <div key={row.key} className="pm-reporter-folder">
            <div className="pm-reporter-folder__path">
              <AgentFolderField
                label={`Folder ${n}`}
                placeholder="~/code/hollin-api"
                value={row.path}
                onChange={(path) => change(i, withPath(row, path))}
                computerHost={host}
              />
              {rows.length > 1 && (
                <IconButton
                  icon="x"
                  size="sm"
                  label={`Remove folder ${n}`}
                  className="pm-reporter-folder__remove"
                  onClick={() => onChange(rows.filter((_, j) => j !== i))}
                />
              )}
            </div>
            <div className="pm-reporter-folder__more">
              <TextInput
                aria-label={`Name of folder ${n}`}
                placeholder="Its name"
                value={row.name}
                onChange={(e) => change(i, { ...row, name: e.target.value })}
              />
              <TextInput
                mono
                spellCheck={false}
                aria-label={`Notes files in folder ${n}`}
                placeholder="Notes files: TODO.md, docs/STATUS.md"
                value={row.notes}
                onChange={(e) => change(i, { ...row, notes: e.target.value })}
              />
            </div>
          </div>
        );
      })}
      {rows.length < MAX_FOLDERS && (
        <div>
          <Button
            variant="ghost"
            size="sm"
            icon="plus"
            onClick={() => onChange([...rows, emptyRow()])}
          >
            Add a folder
          </Button>
        </div>
      )}
    </div>
  );
}
