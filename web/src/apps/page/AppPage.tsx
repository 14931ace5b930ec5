// One app's page: its header, its tabs and, on the app tab, the banner and the frame. In the
// side panel it shows only the app.
import { useCallback, useEffect, useRef, useState } from "react";
import { useWorkspace } from "../../lib/live";
import { errorText } from "../../lib/api/errors";
import { lazyView } from "../../app/lazyView";
import { escapeTakenAbove } from "../../shell/sidePanel";
import { sendBus } from "../../shell/bus";
import { Banner, Button, Spinner, Tabs, useToast } from "../../ui";
import { useApps } from "../provider";
import { creatorText } from "../texts";
import type { Act } from "./act";
import type { App, AppTab, AppTarget } from "../types";
import { AppFrame } from "../frame/AppFrame";
import { AppHeader } from "./AppHeader";
import { useAppDetail } from "./useAppDetail";
import { banner, candidate, headerChip, showing, type BannerAction } from "./view";
import { whereText } from "./where";
import "./page.css";

const DataTab = lazyView(() => import("../data/DataTab").then((m) => m.DataTab));
const VersionsTab = lazyView(() => import("./VersionsTab").then((m) => m.VersionsTab));
const SettingsTab = lazyView(() => import("./SettingsTab").then((m) => m.SettingsTab));

export interface AppPageProps {
  target: AppTarget;
  place: "main" | "panel";
  onBack: () => void;
  onClose?: () => void;
}

export const GONE_TEXT = "You can't see this app any more.";

/** A key press typed into a field or taken by something above the page. */
function keyTakenElsewhere(event: KeyboardEvent): boolean {
  const el = event.target as Element | null;
  if (el?.closest?.("input, textarea, select, [contenteditable='true'], [role='textbox']")) {
    return true;
  }
  return escapeTakenAbove();
}

export function AppPage({ target, place, onBack, onClose }: AppPageProps) {
  const ws = useWorkspace();
  const apps = useApps();
  const toast = useToast();
  const appId = target.appId ?? "";
  const { api, refresh, put } = apps;
  const { onAppEvent } = ws;
  const detail = useAppDetail(api, appId, onAppEvent, apps.app(appId) ?? null);
  const { app, take } = detail;
  const panel = place === "panel";

  // What the opener asked for; a new request of the bus starts from it again.
  const [seen, setSeen] = useState(target);
  const [tab, setTab] = useState<AppTab>(panel ? "app" : (target.tab ?? "app"));
  const [asked, setAsked] = useState({
    draft: !!target.draft,
    versionId: target.versionId ?? null,
  });
  const [record, setRecord] = useState(target.record ?? null);
  const [reloadKey, setReloadKey] = useState(0);
  if (seen !== target) {
    setSeen(target);
    setTab(panel ? "app" : (target.tab ?? "app"));
    setAsked({ draft: !!target.draft, versionId: target.versionId ?? null });
    setRecord(target.record ?? null);
  }

  const view = app ? showing(app, asked) : { draft: !!asked.draft, versionId: asked.versionId };
  const showsLive = !view.draft && !view.versionId;

  // A new live release while live shows: the frame relaunches on it.
  const liveId = app?.live?.versionId ?? null;
  const lastLive = useRef(liveId);
  useEffect(() => {
    if (lastLive.current !== null && liveId !== null && lastLive.current !== liveId && showsLive) {
      setReloadKey((k) => k + 1);
    }
    lastLive.current = liveId;
  }, [liveId, showsLive]);

  // Escape goes back, unless a dialog, a menu or a field has it.
  useEffect(() => {
    if (panel) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented || keyTakenElsewhere(event)) return;
      onBack();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [panel, onBack]);

  const openRecord = useCallback(
    (entity: string, id: string) => {
      if (panel) {
        sendBus("pellmora:open-app", { appId, tab: "data", record: { entity, id } });
        return;
      }
      setRecord({ entity, id });
      setTab("data");
    },
    [panel, appId],
  );

  /** Runs a change; an answer carrying the app replaces it, a failure toasts its message. */
  const act: Act = useCallback(
    async (run: () => Promise<unknown>, done?: string) => {
      try {
        const answer = await run();
        if (answer && typeof answer === "object" && (answer as App).id === appId) {
          take(answer as App);
          put(answer as App);
        } else {
          detail.reload();
          void refresh();
        }
        if (done) toast(done);
        return true;
      } catch (e) {
        toast(errorText(e), { tone: "danger" });
        return false;
      }
    },
    [appId, take, put, detail, toast, refresh],
  );

  const conversation = app ? ws.state.conversations.get(app.roomId) : undefined;
  const where = whereText(conversation, ws.conversationTitle);
  const fromConversation = target.from?.roomId
    ? whereText(ws.state.conversations.get(target.from.roomId), ws.conversationTitle)
    : null;
  const backLabel = fromConversation
    ? `Back to the apps in ${fromConversation}`
    : "Back to all apps";

  if (detail.gone) {
    return (
      <div className="pm-apppage pm-apppage--note" data-place={place}>
        <p>{GONE_TEXT}</p>
        {panel ? (
          <Button variant="secondary" onClick={onClose}>
            Close
          </Button>
        ) : (
          <Button variant="secondary" onClick={() => sendBus("pellmora:open-app", {})}>
            All apps
          </Button>
        )}
      </div>
    );
  }
  if (!app) {
    return (
      <div className="pm-apppage pm-apppage--note" data-place={place}>
        {detail.error ? (
          <>
            <p role="alert">{detail.error}</p>
            <Button variant="secondary" onClick={detail.reload}>
              Try again
            </Button>
          </>
        ) : (
          <Spinner />
        )}
      </div>
    );
  }

  const by = creatorText(ws.member(app.createdBy));
  const who = (id: string) => ws.displayName(id) || "Someone";
  const shown = banner(app, view, who);
  const waiting = candidate(app);

  const onBanner = (action: BannerAction) => {
    const requestId = app.pendingRequestId;
    switch (action) {
      case "restore":
        return void act(() => api.restore(app.id), "Restored");
      case "preview-candidate":
        return setAsked({ draft: false, versionId: waiting?.id ?? null });
      case "back-to-live":
      case "open-live":
        return setAsked({ draft: false, versionId: null });
      case "preview-draft":
        return setAsked({ draft: true, versionId: null });
      case "publish-request":
        if (!requestId) return;
        return void act(() => api.decide(requestId, "publish"), "Published").then(
          (ok) => ok && setAsked({ draft: false, versionId: null }),
        );
      case "decline-request":
        if (!requestId) return;
        return void act(() => api.decide(requestId, "decline"), "Declined").then(
          (ok) => ok && setAsked({ draft: false, versionId: null }),
        );
      case "publish-draft":
        return void act(() => api.publish(app.id), "Published").then(
          (ok) => ok && setAsked({ draft: false, versionId: null }),
        );
    }
  };

  const pin = () =>
    void act(
      () => api.pin(app.id, !app.pinned),
      app.pinned ? "Unpinned" : "Pinned to your sidebar",
    );
  // The same release and context, beside the conversation or back in the main pane.
  const reopen = (beside: boolean) => {
    sendBus("pellmora:open-app", {
      appId: app.id,
      tab: "app",
      draft: asked.draft,
      versionId: asked.versionId,
      context: target.context,
      ...(beside ? { panel: true, from: target.from ?? { roomId: app.roomId } } : {}),
    });
    if (!beside) onClose?.();
  };

  const tabs = [
    { id: "app", label: "App" },
    ...(app.hasData ? [{ id: "data", label: "Data" }] : []),
    {
      id: "versions",
      label: (
        <span className="pm-apppage__tab">
          Versions
          {app.pendingRequestId && (
            <span className="pm-apppage__dot" aria-label="A version waits to be published" />
          )}
        </span>
      ),
    },
    { id: "settings", label: "Settings" },
  ];
  const current = !panel && tabs.some((t) => t.id === tab) ? tab : "app";

  return (
    <div className="pm-apppage" data-place={place}>
      {!panel && (
        <button type="button" className="pm-apppage__back" onClick={onBack}>
          ← {backLabel}
        </button>
      )}
      <AppHeader
        app={app}
        where={where}
        chip={headerChip(app, view)}
        by={by}
        place={place}
        onPin={pin}
        onReload={() => setReloadKey((k) => k + 1)}
        onPopOut={() => reopen(true)}
        onOpenMain={() => reopen(false)}
        onClose={onClose}
      />
      {!panel && (
        <Tabs
          className="pm-apppage__tabs"
          aria-label={`${app.name} sections`}
          tabs={tabs}
          value={current}
          onChange={(id) => setTab(id as AppTab)}
        />
      )}
      {current === "app" && (
        <div className="pm-apppage__app">
          {shown && (
            <Banner
              tone={shown.kind === "archived" ? "danger" : "info"}
              className="pm-apppage__banner"
              action={
                shown.actions.length > 0 && (
                  <span className="pm-apppage__banner-actions">
                    {shown.actions.map((a) => (
                      <Button
                        key={a.action}
                        size="sm"
                        variant={
                          a.action === "publish-request" || a.action === "publish-draft"
                            ? "primary"
                            : "secondary"
                        }
                        onClick={() => onBanner(a.action)}
                      >
                        {a.label}
                      </Button>
                    ))}
                  </span>
                )
              }
            >
              <strong>{shown.title}</strong>
              {shown.text}
            </Banner>
          )}
          {!app.archivedAt && (
            <AppFrame
              app={app}
              api={api}
              draft={view.draft}
              versionId={view.versionId}
              context={target.context}
              reloadKey={reloadKey}
              onOpenRecord={openRecord}
            />
          )}
        </div>
      )}
      {current === "data" && (
        <div className="pm-apppage__body">
          <DataTab app={app} api={api} record={record} />
        </div>
      )}
      {current === "versions" && (
        <div className="pm-apppage__body">
          <VersionsTab
            app={app}
            api={api}
            act={act}
            onPreview={(versionId, draft) => {
              setAsked({ draft, versionId: draft ? null : versionId });
              setTab("app");
            }}
          />
        </div>
      )}
      {current === "settings" && (
        <div className="pm-apppage__body">
          <SettingsTab app={app} api={api} where={where} act={act} />
        </div>
      )}
    </div>
  );
}
