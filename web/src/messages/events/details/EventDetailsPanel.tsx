// The event details panel: the selected card's summary, its checks or jobs and its changed
// files, with a pull request's description and files read from the server.
import { useMemo, useRef, useState } from "react";
import { hasFeature } from "../../../lib/api/features";
import { useLive, useLiveWorkspace, useRoomMessages } from "../../../lib/live";
import { useResizablePanel } from "../../../shell/sidePanel";
import { PANEL_DEFAULTS } from "../../../shell/sizing";
import { EVENT_INSPECTOR_WIDTH_KEY } from "../../../lib/storageKeys";
import { IconButton, Tabs } from "../../../ui";
import { BlocksView } from "../../blocks/BlocksView";
import { isRelayMessage } from "../../blocks/logic";
import { Pill } from "../../blocks/parts";
import type { Block, MessageRecord } from "../../types";
import { messageEvent } from "../logic";
import {
  bareTitle,
  branchesOf,
  changesHappenOn,
  factsOf,
  isPullRequest,
  kindOf,
  plainMeta,
  readEvent,
  serviceOf,
  stepGroups,
  tabsOf,
  type Service,
  type TabId,
} from "./model";
import { ChecksTab, FilesTab, SummaryTab } from "./tabs";
import { usePullDetails } from "./usePullDetails";
import "../../blocks/blocks.css";
import "./details.css";
import { isolated } from "../../../lib/bidi";

export interface EventDetailsPanelProps {
  roomId: string;
  messageId: string;
  onClose(): void;
}

export function EventDetailsPanel({ roomId, messageId, onClose }: EventDetailsPanelProps) {
  const resize = useResizablePanel({
    storageKey: EVENT_INSPECTOR_WIDTH_KEY,
    defaultWidth: PANEL_DEFAULTS.eventInspector,
    label: "Resize the details",
  });
  const messages = useRoomMessages(roomId);
  const message = messages?.find((m) => m.id === messageId) as MessageRecord | undefined;
  const authorKind = useLive((s) =>
    message ? s.members.get(message.authorMemberId ?? "")?.kind : undefined,
  );
  const event = message && !message.deletedAt ? messageEvent(message, authorKind) : null;
  return (
    <aside
      ref={resize.ref}
      className="pm-evd"
      aria-label={event ? `${kindOf(event.source, event.title).name} details` : "Details"}
      style={{ width: resize.width }}
    >
      <div className="pm-sidepanel-handle" {...resize.handleProps} />
      {message && event ? (
        // A new message starts afresh: on Summary, with its own diffs open.
        <Details key={message.id} message={message} authorKind={authorKind} onClose={onClose} />
      ) : (
        <>
          <header className="pm-evd__head">
            <h2 className="pm-evd__name">Details</h2>
            <IconButton icon="x" size="sm" label="Close details" onClick={onClose} />
          </header>
          <p className="pm-evd__gone">This update is no longer in view.</p>
        </>
      )}
    </aside>
  );
}

function Details({
  message,
  authorKind,
  onClose,
}: {
  message: MessageRecord;
  authorKind: string | undefined;
  onClose(): void;
}) {
  const live = useLiveWorkspace();
  const workspace = useLive((s) => s.workspace);
  const blocks: Block[] = useMemo(
    () => (Array.isArray(message.blocks) ? message.blocks.filter(Boolean) : []),
    [message.blocks],
  );
  const event = useMemo(
    () => readEvent(messageEvent(message, authorKind)!, blocks),
    [message, authorKind, blocks],
  );
  const kind = kindOf(event.source, event.title);
  const relay = isRelayMessage(message, authorKind);
  const service: Service | null = relay ? serviceOf(message.bot?.kind) : null;
  const pullRequest = isPullRequest(event.source);
  const reads =
    pullRequest &&
    ((service === "GitHub" && hasFeature(workspace, "github-pull-details")) ||
      (service === "Bitbucket" && hasFeature(workspace, "bitbucket")));
  const read = usePullDetails(live.api, message.id, reads ? service : null, message.editedAt);
  const files = read.pull?.files?.length ? read.pull.files : event.files;
  const groups = useMemo(() => stepGroups(blocks), [blocks]);
  const facts = useMemo(() => factsOf(blocks), [blocks]);
  const tabs = tabsOf({ kind, groups, files, meta: event.meta, pull: pullRequest });
  const [tab, setTab] = useState<TabId>("summary");
  const body = useRef<HTMLDivElement>(null);
  const shown = tabs.some((t) => t.id === tab) ? tab : "summary";
  const branches = branchesOf(event.meta);
  const metaLine = plainMeta(event.meta).join(" · ");
  const fields = Array.isArray(message.card?.fields) ? message.card.fields : [];

  return (
    <>
      <header className="pm-evd__head">
        <h2 className="pm-evd__name">
          {kind.repository ? isolated`${kind.name} · ${kind.repository}` : kind.name}
        </h2>
        <IconButton icon="x" size="sm" label="Close details (Esc)" onClick={onClose} />
      </header>
      <div className="pm-evd__top">
        <div className="pm-evd__title-line">
          <h3 className="pm-evd__title">{bareTitle(event.title.replace(/`/g, ""))}</h3>
          {kind.number && <span className="pm-evd__number">{kind.number}</span>}
        </div>
        {(event.status || metaLine) && (
          <div className="pm-evd__meta">
            {event.status && <Pill tone={event.status.tone}>{event.status.label}</Pill>}
            {metaLine && <span>{metaLine}</span>}
          </div>
        )}
        {branches.length > 0 && (
          <div className="pm-evd__branches">
            {branches.map((b, i) => (
              <code key={i} className="pm-evd__branch">{`${b.to} ← ${b.from}`}</code>
            ))}
          </div>
        )}
      </div>
      <Tabs
        className="pm-evd__tabs"
        aria-label={`${kind.name} details`}
        value={shown}
        onChange={(id) => setTab(id as TabId)}
        tabs={tabs.map((t) => ({
          id: t.id,
          label: (
            <>
              {t.name}
              {t.count && " "}
              {t.count && <span className="pm-evd__count">{t.count}</span>}
            </>
          ),
        }))}
      />
      <div ref={body} className="pm-evd__body" role="tabpanel">
        {shown === "summary" && (
          <SummaryTab
            event={event}
            kind={kind}
            facts={facts}
            groups={groups}
            files={files}
            fields={fields}
            read={read}
            service={reads ? service : null}
            github={service === "GitHub"}
            onTab={setTab}
          />
        )}
        {shown === "checks" && <ChecksTab groups={groups} log={event.log} />}
        {shown === "files" && (
          <FilesTab
            files={files}
            read={read}
            reads={!!reads}
            service={service ?? "GitHub"}
            named={event.meta}
            url={event.url}
            scroller={body}
          />
        )}
      </div>
      <footer className="pm-evd__foot">
        <span className="pm-evd__where">
          Changes happen on {changesHappenOn(service, kind.repository)}
        </span>
        <BlocksView message={message} types={["actions"]} keepLinks={false} />
      </footer>
    </>
  );
}
