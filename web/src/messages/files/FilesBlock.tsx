// A message's files: clips, picture thumbnails, inline previews, chips, and a placeholder for
// each file someone deleted since.
import { useState, type ReactNode } from "react";
import { openLink } from "../../desktop";
import { useLiveWorkspace } from "../../lib/live";
import { Icon, IconButton } from "../../ui";
import { fileTypeLine } from "../rules";
import { useMessageSlots } from "../slots";
import type { FileRecord } from "../types";
import { FILE_PICTURE, boxStyle } from "./box";
import { fileIcon, groupFiles } from "./fileKinds";
import "./files.css";

export interface FilesBlockProps {
  files: readonly FileRecord[];
  /** Files deleted since the message was sent. */
  removed?: number;
}

function absolute(url: string | undefined, server: string): string | null {
  if (!url) return null;
  try {
    return new URL(url, server).toString();
  } catch {
    return null;
  }
}

export function FilesBlock({ files, removed = 0 }: FilesBlockProps) {
  const slots = useMessageSlots();
  const server = useLiveWorkspace().account.server;
  const { clips, pictures, others } = groupFiles(files);
  const previewed: { file: FileRecord; view: ReactNode }[] = [];
  const chips: FileRecord[] = [];
  for (const file of others) {
    const view = slots.inlinePreview?.(file);
    if (view !== undefined && view !== null) previewed.push({ file, view });
    else chips.push(file);
  }
  const ordered = [...pictures, ...previewed.map((p) => p.file), ...chips];
  const open = (file: FileRecord) => {
    if (slots.openFile) {
      slots.openFile(file, ordered);
      return;
    }
    const address = absolute(file.url, server);
    if (address) openLink(address);
  };
  const download = (file: FileRecord) => {
    const address = absolute(file.url, server);
    if (address) openLink(address);
  };

  if (files.length === 0 && removed <= 0) return null;
  return (
    <div className="pm-files">
      {clips.map((file, i) =>
        slots.clipPlayer ? (
          <div key={file.id ?? `clip-${i}`} className="pm-files__clip">
            {slots.clipPlayer(file)}
          </div>
        ) : (
          <FileChip key={file.id ?? `clip-${i}`} file={file} onOpen={open} onDownload={download} />
        ),
      )}
      {pictures.length > 0 && (
        <div className="pm-files__pictures">
          {pictures.map((file, i) => (
            <Thumbnail
              key={file.id ?? `pic-${i}`}
              file={file}
              src={absolute(file.url, server)}
              onOpen={open}
              onDownload={download}
            />
          ))}
        </div>
      )}
      {previewed.map(({ file, view }, i) => (
        <div key={file.id ?? `preview-${i}`} className="pm-files__preview">
          {view}
        </div>
      ))}
      {chips.map((file, i) => (
        <FileChip key={file.id ?? `file-${i}`} file={file} onOpen={open} onDownload={download} />
      ))}
      {Array.from({ length: Math.max(0, removed) }, (_, i) => (
        <div key={`removed-${i}`} className="pm-files__removed" title="Someone deleted this file">
          <Icon name="file" size={16} />
          File removed
        </div>
      ))}
    </div>
  );
}

interface FileProps {
  file: FileRecord;
  onOpen(file: FileRecord): void;
  onDownload(file: FileRecord): void;
}

function Thumbnail({ file, src, onOpen, onDownload }: FileProps & { src: string | null }) {
  const [broken, setBroken] = useState(false);
  if (broken || !src) return <FileChip file={file} onOpen={onOpen} onDownload={onDownload} />;
  const name = file.name || "Picture";
  return (
    <button
      type="button"
      className="pm-files__thumb"
      aria-label={`Open ${name}`}
      onClick={() => onOpen(file)}
      style={boxStyle(FILE_PICTURE)}
    >
      <img src={src} alt={name} loading="lazy" decoding="async" onError={() => setBroken(true)} />
    </button>
  );
}

function FileChip({ file, onOpen, onDownload }: FileProps) {
  const name = file.name || "File";
  return (
    <div className="pm-files__chip">
      <button type="button" className="pm-files__open" onClick={() => onOpen(file)}>
        <span className="pm-files__icon">
          <Icon name={fileIcon(file)} size={18} />
        </span>
        <span className="pm-files__text">
          <span className="pm-files__name">{name}</span>
          <span className="pm-files__line">{fileTypeLine(file)}</span>
        </span>
      </button>
      {file.url && (
        <IconButton
          icon="download"
          label={`Download ${name}`}
          size="sm"
          onClick={() => onDownload(file)}
        />
      )}
    </div>
  );
}
