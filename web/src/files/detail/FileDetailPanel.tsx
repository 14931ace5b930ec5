// The file detail panel: what the file is, who can open it, who shared it, its tabs, and
// what can be done with it.
import { useWorkspace } from "../../lib/live";
import { hasFeature } from "../../lib/api/features";
import { FILE_DETAIL_WIDTH_KEY } from "../../lib/storageKeys";
import { JUMP_EVENT, openLink } from "../../desktop";
import { sendBus } from "../../shell/bus";
import { useResizablePanel, useSidePanelPlace } from "../../shell/sidePanel";
import { PANEL_DEFAULTS } from "../../shell/sizing";
import {
  AgentMark,
  Avatar,
  Button,
  ConfirmButton,
  Icon,
  IconButton,
  personAvatar,
  useToast,
} from "../../ui";
import type { FileRecord } from "../../messages";
import { firstName } from "../../lib/dates";
import { useFilesClient } from "../client";
import { useFileContext } from "../context";
import { useCanShareFile, useFileAccess } from "../links";
import { downloadAddress, fileLook } from "../rules";
import { DetailPreview } from "../viewer";
import { FileTabs } from "./FileTabs";
import {
  accessSentence,
  deleteNote,
  detailMeta,
  isUploading,
  openInLabel,
  sharedByText,
} from "./phrases";
import { errorText } from "./shared";
import "./detail.css";
import { isolated } from "../../lib/bidi";

export interface FileDetailPanelProps {
  file: FileRecord;
  onClose: () => void;
  /** Drawn over the view rather than beside it. */
  overlay?: boolean;
  /** The clock; tests pass a fixed one. */
  now?: () => Date;
}

const MAX_PEOPLE = 10;
const MAX_AGENTS = 6;

export function FileDetailPanel({
  file,
  onClose,
  overlay,
  now = () => new Date(),
}: FileDetailPanelProps) {
  const ws = useWorkspace();
  const toast = useToast();
  const files = useFileContext();
  const client = useFilesClient();
  const place = useSidePanelPlace();
  const resize = useResizablePanel({
    storageKey: FILE_DETAIL_WIDTH_KEY,
    defaultWidth: PANEL_DEFAULTS.fileDetail,
    label: "Resize file details",
  });
  const { access, conversation } = useFileAccess(file);
  const mayShare = useCanShareFile();
  const fileId = String(file.id ?? "");
  const name = String(file.name ?? "") || "File";
  const look = fileLook(file);
  const uploading = isUploading(file);
  const uploader = ws.member(typeof file.uploadedBy === "string" ? file.uploadedBy : null);
  const owner = uploader?.kind === "agent" ? ws.member(uploader.agent?.ownerMemberId) : undefined;
  const workspaceName = ws.state.workspace?.name ?? "";
  const share = hasFeature(ws.state.workspace, "files-share");
  const canShare = mayShare(file);
  const links = typeof file.publicLinks === "number" ? file.publicLinks : 0;
  const comments = typeof file.comments === "number" ? file.comments : 0;
  const version = file.version ?? 1;
  const agentChat = conversation?.kind === "agent" || conversation?.purpose === "agent_chat";

  const openInConversation = () => {
    if (typeof file.roomId !== "string") return;
    sendBus(JUMP_EVENT, {
      roomId: file.roomId,
      messageId: file.messageId ?? null,
      parentId: file.threadRootId ?? null,
    });
  };
  const download = () => {
    if (!file.url) return;
    void client.view(fileId);
    openLink(downloadAddress(file.url));
  };
  const remove = async () => {
    try {
      await client.remove(fileId);
      toast("File deleted");
      onClose();
    } catch (e) {
      toast(errorText(e), { tone: "danger" });
    }
  };

  const panel = (
    <aside
      ref={resize.ref}
      className="pm-file-detail"
      aria-label="File details"
      data-overlay={overlay || resize.overlay ? "1" : undefined}
      style={{ width: resize.width }}
    >
      <div className="pm-sidepanel-handle" {...resize.handleProps} />
      <header className="pm-file-detail__header">
        <span className="pm-file-detail__icon">
          <Icon name={look.icon} size={20} />
        </span>
        <div className="pm-file-detail__titles">
          <h2 className="pm-file-detail__name" title={name}>
            {name}
            {uploader?.kind === "agent" && (
              <AgentMark size={14} title="Made by an agent" className="pm-file-detail__agent" />
            )}
          </h2>
          <p className="pm-file-detail__meta">{detailMeta(look.label, file, now())}</p>
          <div className="pm-file-detail__marks">
            {version > 1 && <span className="pm-file-detail__mark">v{version}</span>}
            {comments > 0 && (
              <span className="pm-file-detail__mark">
                <Icon name="message-square" size={12} /> {comments}
              </span>
            )}
            {links > 0 && <span className="pm-file-detail__mark">Shared publicly</span>}
          </div>
        </div>
        <IconButton
          icon={resize.expanded ? "minimize-2" : "maximize-2"}
          size="sm"
          label={resize.expanded ? "Narrow the details" : "Widen the details"}
          onClick={resize.toggleExpand}
        />
        <IconButton icon="x" size="sm" label="Close details" onClick={onClose} />
      </header>
      <div className="pm-file-detail__body">
        <DetailPreview file={file} onOpen={() => files.open([file], fileId)} />
        <section className="pm-file-detail__section" aria-label="Who can open it">
          <h3 className="pm-file-detail__heading">Who can open it</h3>
          <p className="pm-file-detail__access">
            <Icon name={access.scope === "workspace" ? "users" : "lock"} size={14} />
            <strong>{access.label}</strong>
          </p>
          <p className="pm-file-detail__text">
            {accessSentence(access, { uploading, agentChat, workspace: workspaceName })}
          </p>
          {access.people.length + access.agents.length > 0 && (
            <div className="pm-file-detail__faces">
              {access.people.slice(0, MAX_PEOPLE).map((m) => (
                <span key={m.id} title={m.displayName}>
                  <Avatar {...personAvatar(m)} size={24} />
                </span>
              ))}
              {access.agents.slice(0, MAX_AGENTS).map((m) => (
                <span key={m.id} title={m.displayName}>
                  <Avatar {...personAvatar(m)} kind="agent" size={24} />
                </span>
              ))}
            </div>
          )}
          <h3 className="pm-file-detail__heading">Agents</h3>
          <p className="pm-file-detail__text">{access.agentsLine}</p>
        </section>
        <section className="pm-file-detail__section" aria-label="Shared by">
          <h3 className="pm-file-detail__heading">Shared by</h3>
          <p className="pm-file-detail__text">{sharedByText(uploader, owner)}</p>
        </section>
        {share && !uploading && <FileTabs key={fileId} file={file} now={now} />}
      </div>
      <footer className="pm-file-detail__footer">
        {typeof file.roomId === "string" && (
          <Button size="sm" variant="secondary" onClick={openInConversation}>
            {openInLabel(access, conversation?.name)}
          </Button>
        )}
        {file.url && (
          <Button size="sm" variant="secondary" icon="download" onClick={download}>
            Download
          </Button>
        )}
        <span
          title={
            canShare
              ? undefined
              : isolated`Only ${firstName(uploader?.displayName)} can share this outside the conversation.`
          }
        >
          <Button
            size="sm"
            variant="secondary"
            icon="share"
            disabled={!canShare || uploading}
            onClick={() => files.shareIn([file])}
          >
            Share in…
          </Button>
        </span>
        {file.canDelete === true && (
          <ConfirmButton
            variant="danger"
            confirmLabel="Delete for everyone"
            onConfirm={() => void remove()}
          >
            Delete
          </ConfirmButton>
        )}
        {file.canDelete === true && links > 0 && (
          <p className="pm-file-detail__note">{deleteNote(links)}</p>
        )}
      </footer>
    </aside>
  );

  // Asked to float without a side-panel place around it: bring our own layer.
  if (overlay && !place) {
    return (
      <div className="pm-file-detail-layer">
        <div className="pm-file-detail-layer__scrim" onClick={onClose} />
        {panel}
      </div>
    );
  }
  return panel;
}
