// A premade agent's job log: everything it handled, newest first, each row opening on the
// note and the answer.
import { useId, useMemo, useState } from "react";
import { todayAwareStamp } from "../../lib/dates";
import { useWorkspace, type WorkspaceValue } from "../../lib/live";
import { MarkdownSurface, renderBody } from "../../lib/markdown";
import { Avatar, Badge, Button, Icon, personAvatar, Spinner } from "../../ui";
import { useJobLogClient, type JobLogEntry } from "./client";
import { detailLine, offersOlder, outcomeTag, type JobLogPlace } from "./logic";
import { useJobLog } from "./useJobLog";
import "../admin/admin.css";
import "./jobLog.css";

export interface JobLogViewProps {
  agentId: string;
  title: string;
  subtitle: string;
  /** Shown when it has handled nothing yet. */
  empty: string;
}

export function JobLogView({ agentId, title, subtitle, empty }: JobLogViewProps) {
  const client = useJobLogClient();
  const { list, loadingOlder, older } = useJobLog(agentId, client);
  const [openId, setOpenId] = useState<string | null>(null);
  const titleId = useId();

  return (
    <section className="pm-joblog" aria-labelledby={titleId}>
      <header className="pm-admin-head">
        <h3 className="pm-admin-title" id={titleId}>
          {title}
        </h3>
        <p className="pm-admin-lead">{subtitle}</p>
      </header>
      {!list ? (
        <p className="pm-admin-waiting" role="status">
          <Spinner size={14} /> Loading…
        </p>
      ) : list.entries.length === 0 ? (
        <p className="pm-admin-waiting">{empty}</p>
      ) : (
        <ul className="pm-admin-list">
          {list.entries.map((entry) => (
            <JobLogRow
              key={entry.id}
              entry={entry}
              open={openId === entry.id}
              onToggle={() => setOpenId((now) => (now === entry.id ? null : entry.id))}
            />
          ))}
        </ul>
      )}
      {list && offersOlder(list) && (
        <div className="pm-joblog__more">
          <Button variant="ghost" size="sm" onClick={older} disabled={loadingOlder}>
            {loadingOlder ? "Loading…" : "Older"}
          </Button>
        </div>
      )}
    </section>
  );
}

function placeOf(ws: WorkspaceValue, roomId: string | null): JobLogPlace {
  if (!roomId) return null;
  const c = ws.state.conversations.get(roomId) ?? ws.state.archived.get(roomId);
  if (c?.kind === "room" && c.name) return { kind: "room", name: c.name };
  if (c?.kind === "agent") return { kind: "private-chat" };
  // A room the viewer isn't in may still be listed to join.
  const listed = ws.rooms.find((r) => r.id === roomId);
  if (!c && listed) return { kind: "room", name: listed.name };
  return { kind: "direct" };
}

interface JobLogRowProps {
  entry: JobLogEntry;
  open: boolean;
  onToggle(): void;
}

function JobLogRow({ entry, open, onToggle }: JobLogRowProps) {
  const ws = useWorkspace();
  const panelId = useId();
  const asker = ws.member(entry.askedBy);
  const tag = outcomeTag(entry.outcome);
  const detail = detailLine(
    asker?.displayName,
    placeOf(ws, entry.roomId),
    todayAwareStamp(entry.createdAt),
  );
  return (
    <li className="pm-joblog__entry" data-open={open || undefined}>
      <button
        type="button"
        className="pm-joblog__row"
        aria-expanded={open}
        aria-controls={open ? panelId : undefined}
        onClick={onToggle}
      >
        <Avatar
          {...personAvatar(asker)}
          kind={asker?.kind === "agent" ? "agent" : "human"}
          size={28}
        />
        <span className="pm-joblog__text">
          <span className="pm-joblog__question">{entry.question}</span>
          <span className="pm-joblog__detail">{detail}</span>
          {entry.outcome === "skipped" && entry.note && (
            <span className="pm-joblog__detail">Why didn't it reply? {entry.note}</span>
          )}
        </span>
        <Badge
          tone={tag.tone === "outline" ? "neutral" : tag.tone}
          className={`pm-joblog__tag pm-joblog__tag--${tag.tone}`}
        >
          {tag.label}
        </Badge>
        <Icon
          name={open ? "chevron-down" : "chevron-right"}
          size={16}
          className="pm-joblog__chevron"
        />
      </button>
      {open && <JobLogBody id={panelId} entry={entry} />}
    </li>
  );
}

function JobLogBody({ id, entry }: { id: string; entry: JobLogEntry }) {
  // Answers are written by the agent: only the one hardened renderer draws them.
  const html = useMemo(() => (entry.answer ? renderBody(entry.answer) : ""), [entry.answer]);
  return (
    <div className="pm-joblog__body" id={id}>
      {entry.note && (
        <p className="pm-joblog__note">
          <Icon name="info" size={14} />
          <span>{entry.note}</span>
        </p>
      )}
      {html ? (
        <MarkdownSurface html={html} className="pm-joblog__answer" />
      ) : (
        <p className="pm-joblog__noanswer">No answer yet.</p>
      )}
    </div>
  );
}
