// The Activity page: the subtitle, the tabs with their counts, "Mark all read", the tab's list
// and the key hints under it.
import { useState } from "react";
import { useLiveWorkspace } from "../lib/live";
import { Button, Icon, PaneHeader, useToast } from "../ui";
import { ActivityList } from "./ActivityList";
import { TABS, TAB_LABELS, countLabel, filterOf, readTab, writeTab, type InboxTab } from "./model";
import { NeedsSection, useNeedEntries } from "./NeedsSection";
import { useInboxOptional, type InboxValue } from "./provider";
import { SavedList } from "./SavedList";
import { ThreadsList } from "./ThreadsList";
import { featureError } from "../lib/api/features";
import "./activity.css";

export function ActivityPage() {
  const inbox = useInboxOptional();
  if (!inbox) {
    return (
      <main className="pm-main pm-activity" aria-label="Activity">
        <PaneHeader glyph={<Icon name="inbox" size={18} />} title="Activity" subtitle="Loading…" />
      </main>
    );
  }
  return <Page inbox={inbox} />;
}

export function keyHints(tab: InboxTab): string {
  const common = ["j k to move", "Enter to open"];
  if (tab === "saved") return [...common, "e done", "s remove from Saved"].join(" · ");
  if (tab === "threads") return [...common, "e read or unread"].join(" · ");
  return [...common, "e read or unread", "s save for later"].join(" · ");
}

function tabCount(tab: InboxTab, inbox: InboxValue, waiting: number): number {
  const c = inbox.counts;
  if (!c) return 0;
  switch (tab) {
    case "all":
    case "unread":
      return c.all;
    case "me":
      return c.me;
    case "threads":
      return c.threads;
    case "saved":
      return c.saved;
    case "agents":
      return c.agents + waiting;
  }
}

/** What "Mark all read" counts: the tab's own number, without what waits for decisions. */
function readableCount(tab: InboxTab, inbox: InboxValue): number {
  const c = inbox.counts;
  if (!c || tab === "saved") return 0;
  return tab === "agents" ? c.agents : tabCount(tab, inbox, 0);
}

function Page({ inbox }: { inbox: InboxValue }) {
  const live = useLiveWorkspace();
  const toast = useToast();
  const [tab, setTabState] = useState<InboxTab>(readTab);
  const setTab = (t: InboxTab) => {
    setTabState(t);
    writeTab(t);
  };
  const entries = useNeedEntries();
  const { needs, counts } = inbox;
  const decisions = entries.length;
  const waiting = needs.approvals + needs.permissions + needs.todos;
  const gold = needs.approvals + needs.permissions > 0;

  let subtitle;
  if (!counts) subtitle = "Loading…";
  else {
    const parts = [];
    if (decisions > 0) {
      parts.push(
        <button key="d" type="button" className="pm-activity__sub" onClick={() => setTab("agents")}>
          {decisions === 1 ? "1 decision needs you" : `${decisions} decisions need you`}
        </button>,
      );
    }
    if (counts.all > 0) {
      parts.push(
        <button key="u" type="button" className="pm-activity__sub" onClick={() => setTab("unread")}>
          {counts.all} unread
        </button>,
      );
    } else if (decisions === 0) {
      parts.push(<span key="c">All caught up</span>);
    }
    if (counts.saved > 0) {
      parts.push(
        <button key="s" type="button" className="pm-activity__sub" onClick={() => setTab("saved")}>
          {counts.saved} saved for later
        </button>,
      );
    }
    subtitle = (
      <span className="pm-activity__subs">
        {parts.map((p, i) => (
          <span key={i}>
            {i > 0 && " · "}
            {p}
          </span>
        ))}
      </span>
    );
  }

  const readable = readableCount(tab, inbox);
  const markAll = async () => {
    try {
      await inbox.readAll(filterOf(tab));
      toast(tab === "threads" ? "Threads marked read" : "Marked as read");
    } catch (e) {
      toast(featureError(e, live.store.currentWorkspace, "inbox"), { tone: "danger" });
    }
  };

  return (
    <main className="pm-main pm-activity" aria-label="Activity">
      <PaneHeader
        glyph={<Icon name="inbox" size={18} />}
        title="Activity"
        subtitle={subtitle}
        actions={
          readable > 0 ? (
            <Button variant="secondary" size="sm" icon="check" onClick={() => void markAll()}>
              Mark all read · {readable}
            </Button>
          ) : undefined
        }
      />
      <div role="tablist" aria-label="Activity" className="pm-tabs pm-activity__tabs">
        {TABS.map((t) => {
          const n = tabCount(t, inbox, waiting);
          return (
            <button
              key={t}
              type="button"
              role="tab"
              className="pm-tab"
              aria-selected={t === tab}
              tabIndex={t === tab ? 0 : -1}
              onClick={() => setTab(t)}
              onKeyDown={(e) => {
                const at = TABS.indexOf(t);
                const to =
                  e.key === "ArrowRight"
                    ? TABS[(at + 1) % TABS.length]
                    : e.key === "ArrowLeft"
                      ? TABS[(at + TABS.length - 1) % TABS.length]
                      : undefined;
                if (to) {
                  e.preventDefault();
                  setTab(to);
                }
              }}
            >
              {TAB_LABELS[t]}
              {n > 0 && (
                <span
                  className={`pm-activity__count${t === "agents" && gold ? " pm-activity__count--gold" : ""}`}
                >
                  {countLabel(n)}
                </span>
              )}
            </button>
          );
        })}
      </div>
      <div className="pm-activity__body" role="tabpanel" aria-label={TAB_LABELS[tab]}>
        {tab === "threads" ? (
          <ThreadsList inbox={inbox} />
        ) : tab === "saved" ? (
          <SavedList inbox={inbox} />
        ) : (
          <ActivityList
            key={tab}
            inbox={inbox}
            tab={tab}
            head={tab === "agents" ? <NeedsSection entries={entries} /> : undefined}
            needsShown={entries.length > 0}
          />
        )}
      </div>
      <p className="pm-activity__hints">{keyHints(tab)}</p>
    </main>
  );
}
