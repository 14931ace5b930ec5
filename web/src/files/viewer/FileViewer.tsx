import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import type { FileRecord } from "../../messages";
import { openLink } from "../../desktop";
import { Button, Icon, IconButton, Modal, useCopyText } from "../../ui";
import { downloadAddress, fileLook } from "../rules";
import { arrowStep } from "./keys";
import { probeStatus } from "./fetching";
import { Stage } from "./Stage";
import { GONE_FOR_GOOD, NOTICE_MS, failureText, sharedLine } from "./text";
import "./viewer.css";

export interface ViewerItem {
  file: FileRecord;
  sharedBy?: string;
  when?: string;
  where?: string;
  showInConversation?: () => void;
  shareIn?: () => void;
}

export interface FileViewerProps {
  items: ViewerItem[];
  index: number;
  onIndexChange: (index: number) => void;
  onClose: () => void;
  /** A fresh address for a file id, or null when it is gone. */
  refresh: (fileId: string) => Promise<string | null>;
  onViewed?: (file: FileRecord) => void;
  /** The side panel (the file's tabs) and whether it starts open. */
  side?: (file: FileRecord) => ReactNode;
  sideOpen?: boolean;
}

interface Failure {
  /** The file (and address attempt) it belongs to. */
  key: string;
  status: number | null;
  /** The refresh found nothing: no more retries. */
  gone?: boolean;
  trying?: boolean;
}

function keyOf(file: FileRecord, index: number): string {
  return file.id ?? `#${index}`;
}

/** The full-window viewer: header, actions, keys and the stage for the shown file. */
export function FileViewer(props: FileViewerProps) {
  const { items, index, onIndexChange, onClose, refresh, onViewed, side, sideOpen } = props;
  const item = items[index];
  const file = item?.file;
  const fileKey = file ? keyOf(file, index) : "";
  const [sideShown, setSideShown] = useState(!!sideOpen);
  const [notice, setNotice] = useState<string | null>(null);
  const [fresh, setFresh] = useState<Record<string, string>>({});
  const [attempt, setAttempt] = useState(0);
  const [failure, setFailure] = useState<Failure | null>(null);
  const copy = useCopyText();
  const rootRef = useRef<HTMLDivElement>(null);
  const noticeTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const url = (file && fresh[fileKey]) ?? file?.url ?? "";
  const failureKey = `${fileKey}@${attempt}`;
  const shownFailure = failure?.key === failureKey ? failure : null;

  const viewedRef = useRef(onViewed);
  useEffect(() => {
    viewedRef.current = onViewed;
  }, [onViewed]);
  const shown = useRef(file);
  useEffect(() => {
    shown.current = file;
  });
  useEffect(() => {
    if (fileKey && shown.current) viewedRef.current?.(shown.current);
  }, [fileKey]);

  useEffect(() => () => clearTimeout(noticeTimer.current), []);

  // Left and Right step through the files; captured before the page's own handlers.
  const count = items.length;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const step = arrowStep(event);
      if (step === null || count < 2) return;
      const doc = rootRef.current?.ownerDocument ?? document;
      if (doc.querySelector(".pm-select-menu, .pm-date-pop")) return;
      // Another dialog opened over the viewer keeps its keys.
      const scrims = doc.querySelectorAll(".pm-modal-scrim");
      const mine = rootRef.current?.closest(".pm-modal-scrim");
      if (mine && scrims[scrims.length - 1] !== mine) return;
      const next = index + step;
      if (next < 0 || next >= count) return;
      event.preventDefault();
      event.stopPropagation();
      onIndexChange(next);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [count, index, onIndexChange]);

  const showNotice = useCallback((text: string) => {
    clearTimeout(noticeTimer.current);
    setNotice(text);
    noticeTimer.current = setTimeout(() => setNotice(null), NOTICE_MS);
  }, []);

  const fail = useCallback(
    (status: number | null) => setFailure({ key: failureKey, status }),
    [failureKey],
  );
  const mediaFail = useCallback(() => {
    const key = failureKey;
    void probeStatus(url).then((status) => setFailure({ key, status }));
  }, [failureKey, url]);

  if (!item || !file) return null;
  const name = file.name ?? "File";
  const look = fileLook(file);

  const download = () => {
    onViewed?.(file);
    if (url) openLink(downloadAddress(url));
  };
  const openInBrowser = () => {
    if (url) openLink(url);
  };
  const copyName = async () => {
    const ok = await Promise.resolve()
      .then(() => copy(name))
      .catch(() => false);
    showNotice(ok ? "Name copied" : "Couldn't copy the name");
  };
  const tryAgain = async () => {
    if (!shownFailure || !file.id) return;
    setFailure({ ...shownFailure, trying: true });
    let address: string | null = null;
    try {
      address = await refresh(file.id);
    } catch {
      setFailure({ ...shownFailure, trying: false });
      return;
    }
    if (!address) {
      setFailure({ ...shownFailure, gone: true, trying: false });
      return;
    }
    setFresh((known) => ({ ...known, [fileKey]: address }));
    setAttempt((n) => n + 1);
  };

  const comments = typeof file.comments === "number" ? file.comments : 0;
  const line = sharedLine(item);

  return (
    <Modal onClose={onClose} label={name} className="pm-viewer" width={0}>
      <div
        ref={rootRef}
        className="pm-viewer__frame"
        data-side={sideShown && side ? "" : undefined}
      >
        <header className="pm-viewer__header">
          <Icon name={look.icon} size={20} className="pm-viewer__icon" />
          <div className="pm-viewer__title">
            <h2 className="pm-viewer__name" title={name}>
              {name}
            </h2>
            {line && <p className="pm-viewer__shared">{line}</p>}
          </div>
          {notice && (
            <span className="pm-viewer__notice" role="status">
              {notice}
            </span>
          )}
          {count > 1 && <span className="pm-viewer__position">{`${index + 1} of ${count}`}</span>}
          <div className="pm-viewer__actions">
            {side && (
              <Button
                variant="ghost"
                size="sm"
                icon="message-square"
                title="Discussion, versions and public links"
                aria-pressed={sideShown}
                onClick={() => setSideShown((open) => !open)}
              >
                {comments > 0 ? String(comments) : "Discuss"}
              </Button>
            )}
            {item.shareIn && <IconButton icon="forward" label="Share in…" onClick={item.shareIn} />}
            <IconButton icon="download" label="Download" onClick={download} disabled={!url} />
            <IconButton
              icon="external-link"
              label="Open in browser"
              onClick={openInBrowser}
              disabled={!url}
            />
            <IconButton icon="copy" label="Copy name" onClick={() => void copyName()} />
            {item.showInConversation && (
              <IconButton
                icon="message-square-reply"
                label="Show in conversation"
                onClick={item.showInConversation}
              />
            )}
            <IconButton icon="x" label="Close (Esc)" onClick={onClose} />
          </div>
        </header>
        <div className="pm-viewer__main">
          <div
            className="pm-viewer__stage"
            data-empty-stage=""
            onClick={(event) => {
              if ((event.target as Element).hasAttribute?.("data-empty-stage")) onClose();
            }}
          >
            {shownFailure ? (
              <div className="pm-viewer__center" data-empty-stage="">
                <div className="pm-viewer__card" role="alert">
                  <p className="pm-viewer__message">
                    {shownFailure.gone ? GONE_FOR_GOOD : failureText(shownFailure.status)}
                  </p>
                  {!shownFailure.gone && (
                    <Button
                      variant="secondary"
                      disabled={shownFailure.trying}
                      onClick={() => void tryAgain()}
                    >
                      {shownFailure.trying ? "Trying…" : "Try again"}
                    </Button>
                  )}
                </div>
              </div>
            ) : (
              <Stage
                key={failureKey}
                file={file}
                url={url}
                onFail={fail}
                onMediaFail={mediaFail}
                onDownload={download}
                onOpen={openInBrowser}
              />
            )}
            {index > 0 && (
              <IconButton
                icon="chevron-left"
                label="Previous file (←)"
                className="pm-viewer__step pm-viewer__step--prev"
                onClick={() => onIndexChange(index - 1)}
              />
            )}
            {index < count - 1 && (
              <IconButton
                icon="chevron-right"
                label="Next file (→)"
                className="pm-viewer__step pm-viewer__step--next"
                onClick={() => onIndexChange(index + 1)}
              />
            )}
          </div>
          {sideShown && side && <aside className="pm-viewer__side">{side(file)}</aside>}
        </div>
      </div>
    </Modal>
  );
}
