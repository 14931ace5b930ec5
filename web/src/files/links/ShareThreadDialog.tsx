// "Share this thread publicly": a preview of what the public page will show, the files to
// include, how long it works, the private-place confirmation, and the thread's links.
import { useCallback, useEffect, useMemo, useState } from "react";
import { errorText } from "../../lib/api";
import { formatSize, shortStamp } from "../../lib/dates";
import { useWorkspace, type Conversation, type LiveEvent } from "../../lib/live";
import { MarkdownSurface, renderBody } from "../../lib/markdown";
import { Button, Modal } from "../../ui";
import {
  publicLinksClient,
  type PreviewMessage,
  type PublicLink,
  type ThreadPreview,
} from "./client";
import { choiceEnd, startingChoice, type ExpiryChoice } from "./expiry";
import { ExpiryPicker } from "./ExpiryPicker";
import { LinkRow } from "./LinkRow";
import { MadeLink } from "./MadeLink";
import { PrivateConfirm } from "./PrivateConfirm";
import "./links.css";

export interface ShareThreadDialogProps {
  rootId: string;
  roomId: string;
  onClose: () => void;
  /** The clock; tests pass a fixed one. */
  now?: () => Date;
}

/** A private room, a direct message or a chat: somewhere not everyone in the workspace sees. */
export function isPrivatePlace(c: Conversation | undefined): boolean {
  return !!c && (c.kind !== "room" || !!c.private);
}

/** Where a private thread is from, as the confirmation names it. */
export function privatePlace(c: Conversation, title: string, others: readonly string[]): string {
  if (c.kind === "room") return `#${c.name ?? ""}, a private room`;
  if (c.purpose === "notes") return "your notes to self";
  if (c.kind === "agent" || c.purpose === "agent_chat") return `your chat with ${title}`;
  return others.length ? `DM with ${others.join(", ")}` : "a conversation";
}

/** "1 system line left out.", "3 system lines and cards left out."; empty for none. */
export function omittedText(n: number | undefined): string {
  if (!n || n <= 0) return "";
  return n === 1 ? "1 system line left out." : `${n} system lines and cards left out.`;
}

/** "1 of 3 files included. People can open and save them.", or the note that none are. */
export function filesText(ticked: number, total: number): string {
  if (ticked === 0) return "Files aren't included unless you tick them.";
  return `${ticked} of ${total} ${total === 1 ? "file" : "files"} included. People can open and save them.`;
}

/** A "links.changed" event that may concern this thread's links. */
export function linksChangedFor(event: LiveEvent, rootId: string): boolean {
  if (event.type !== "links.changed") return false;
  const about = event.rootId ?? event.messageId ?? event.threadRootId;
  if (typeof about === "string") return about === rootId;
  return event.fileId === null || event.fileId === undefined;
}

function previewAuthor(m: PreviewMessage, nameOf: (id: string | null | undefined) => string) {
  const a = m.author;
  const given = typeof a === "string" ? a : (a?.displayName ?? a?.name);
  return given || nameOf(m.authorMemberId);
}

function pollLines(poll: PreviewMessage["poll"]): string[] {
  return (poll?.options ?? [])
    .map((o) => (typeof o === "string" ? o : (o.text ?? o.label ?? "")))
    .filter(Boolean);
}

export function ShareThreadDialog({
  rootId,
  roomId,
  onClose,
  now = () => new Date(),
}: ShareThreadDialogProps) {
  const ws = useWorkspace();
  const client = useMemo(() => publicLinksClient(ws.api), [ws.api]);
  const conversation = ws.state.conversations.get(roomId) ?? ws.state.archived.get(roomId);
  const linksOn = ws.capabilities.publicLinks !== false;
  const [preview, setPreview] = useState<ThreadPreview | null>(null);
  const [previewError, setPreviewError] = useState<string | null>(null);
  const [ticked, setTicked] = useState<ReadonlySet<string>>(new Set());
  const [choice, setChoice] = useState<ExpiryChoice>(() => startingChoice(null, now()));
  const [confirmed, setConfirmed] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [made, setMade] = useState<PublicLink | null>(null);
  const [links, setLinks] = useState<PublicLink[]>([]);

  useEffect(() => {
    if (!linksOn) return;
    let current = true;
    client.threadPreview(rootId).then(
      (p) => current && setPreview({ ...p, messages: p.messages ?? [] }),
      (e: unknown) => current && setPreviewError(errorText(e)),
    );
    return () => {
      current = false;
    };
  }, [client, rootId, linksOn]);

  const loadLinks = useCallback(() => {
    client.threadLinks(rootId).then(
      (all) => setLinks(all),
      // The list keeps what it showed; the dialog's own errors speak for the rest.
      () => {},
    );
  }, [client, rootId]);
  useEffect(() => {
    if (linksOn) loadLinks();
  }, [linksOn, loadLinks]);
  const { onWorkspaceEvent } = ws;
  useEffect(
    () =>
      onWorkspaceEvent((event) => {
        if (linksChangedFor(event, rootId)) loadLinks();
      }),
    [onWorkspaceEvent, rootId, loadLinks],
  );

  if (!linksOn) {
    return (
      <Modal header="Share this thread publicly" width={600} onClose={onClose}>
        <p className="pm-share__lead">
          Public links are off in this workspace. A workspace owner can turn them on in Settings →
          Workspace → Public links.
        </p>
      </Modal>
    );
  }

  const privateHere = isPrivatePlace(conversation) || preview?.private === true;
  const place =
    privateHere && conversation
      ? privatePlace(
          conversation,
          ws.conversationTitle(conversation),
          ws.dmOthers(conversation).map((m) => m.displayName),
        )
      : "a conversation";
  const files = (preview?.messages ?? []).flatMap((m) => m.files ?? []);
  const end = choiceEnd(choice, now());
  const lastMessageId = preview?.lastMessageId ?? preview?.messages.at(-1)?.id;
  const canMake = !!preview && !!end && (!privateHere || confirmed) && !busy;

  const make = async () => {
    if (!end || !canMake) return;
    setBusy(true);
    setError(null);
    try {
      const link = await client.createThreadLink(rootId, {
        expiresAt: end.toISOString(),
        fileIds: files.filter((f) => ticked.has(f.id)).map((f) => f.id),
        lastMessageId,
        ...(privateHere ? { confirmPrivate: true } : {}),
      });
      setMade(link);
      loadLinks();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const active = links.filter((l) => l.status === "active");
  const list = active.length > 0 && (
    <section className="pm-share__links" aria-label="Links to this thread">
      <h3 className="pm-share__heading">Links to this thread</h3>
      {active.map((link) => (
        <LinkRow
          key={link.id}
          link={link}
          client={client}
          viewerId={ws.me?.id ?? ""}
          nameOf={ws.displayName}
          now={now}
          onChanged={(changed) =>
            setLinks((all) => all.map((l) => (l.id === changed.id ? changed : l)))
          }
        />
      ))}
    </section>
  );

  if (made) {
    return (
      <Modal
        header="Share this thread publicly"
        width={600}
        onClose={onClose}
        footer={<Button onClick={onClose}>Done</Button>}
      >
        <MadeLink link={made} />
        {list}
      </Modal>
    );
  }

  return (
    <Modal
      header="Share this thread publicly"
      width={600}
      onClose={onClose}
      footer={
        <>
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!canMake} onClick={() => void make()}>
            {busy ? "Making the link…" : "Make the link"}
          </Button>
        </>
      }
    >
      <p className="pm-share__lead">
        Anyone with the link can read this thread as it is now, without signing in. People show by
        name only; nothing else about the workspace is shown. Later replies aren't added.
      </p>
      {!preview && !previewError && <p className="pm-share__waiting">Preparing the preview…</p>}
      {previewError && !preview && (
        <p className="pm-share__error" role="alert">
          {previewError}
        </p>
      )}
      {preview && (
        <div className="pm-share__preview" aria-label="Preview">
          {preview.title && <div className="pm-share__title">{preview.title}</div>}
          {preview.messages.map((m) => (
            <article key={m.id} className="pm-share__message">
              <div className="pm-share__author">
                <strong>{previewAuthor(m, ws.displayName)}</strong>
                <span className="pm-share__time">{shortStamp(m.createdAt)}</span>
              </div>
              {m.body && <MarkdownSurface html={renderBody(m.body)} />}
              {pollLines(m.poll).map((option, i) => (
                <div key={i} className="pm-share__poll">
                  • {option}
                </div>
              ))}
              {(m.files ?? []).map((f) => (
                <label key={f.id} className="pm-share__file">
                  <input
                    type="checkbox"
                    checked={ticked.has(f.id)}
                    onChange={(e) =>
                      setTicked((now) => {
                        const next = new Set(now);
                        if (e.target.checked) next.add(f.id);
                        else next.delete(f.id);
                        return next;
                      })
                    }
                  />
                  {f.name} · {formatSize(f.size)}
                </label>
              ))}
            </article>
          ))}
        </div>
      )}
      {preview && omittedText(preview.omitted) && (
        <p className="pm-share__note">{omittedText(preview.omitted)}</p>
      )}
      {files.length > 0 && (
        <p className="pm-share__note">
          {filesText(files.filter((f) => ticked.has(f.id)).length, files.length)}
        </p>
      )}
      <ExpiryPicker choice={choice} onChange={setChoice} now={now} />
      {privateHere && (
        <PrivateConfirm what="thread" place={place} checked={confirmed} onChange={setConfirmed} />
      )}
      {error && (
        <p className="pm-share__error" role="alert">
          {error}
        </p>
      )}
      {list}
    </Modal>
  );
}
