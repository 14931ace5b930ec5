// One app in its sandboxed frame: the launch, the frame, and the host that talks to it.
import { useEffect, useRef, useState } from "react";
import { useWorkspace } from "../../lib/live";
import { errorText } from "../../lib/api/errors";
import { Button, Spinner, Isolate } from "../../ui";
import type { AppsClient } from "../client";
import type { App, Env } from "../types";
import { FrameHost, type SessionState } from "./host";
import { LAUNCH_ELSEWHERE, apiBaseOf, launchAddress } from "./launch";
import { pageTheme, watchTheme } from "./theme";
import "./frame.css";

export interface AppFrameProps {
  app: Pick<App, "id" | "name">;
  api: AppsClient;
  draft: boolean;
  versionId: string | null;
  /** Handed to the app in its init. */
  context?: unknown;
  /** Grows to relaunch with a new frame. */
  reloadKey?: number;
  onOpenRecord: (entity: string, id: string) => void;
}

type Phase =
  | { kind: "launching" }
  | { kind: "failed"; message: string }
  | { kind: "open"; url: string; env: Env }
  | { kind: "closed" };

export const CLOSED_TITLE = "This app opened another page.";
export const CLOSED_TEXT = " Pages outside the app can't use its data, so Pellmora closed it.";

export function AppFrame({
  app,
  api,
  draft,
  versionId,
  context,
  reloadKey = 0,
  onOpenRecord,
}: AppFrameProps) {
  const ws = useWorkspace();
  const server = ws.account.server;
  const [attempt, setAttempt] = useState(0);
  const [phase, setPhase] = useState<Phase>({ kind: "launching" });
  // Shown on the frame's box for whoever inspects it: waiting, active or dropped.
  const [session, setSession] = useState<SessionState>("waiting");
  const frame = useRef<HTMLIFrameElement>(null);
  const host = useRef<FrameHost | null>(null);
  // The latest of what the host reads, without relaunching when only these change.
  const latest = useRef({ onOpenRecord, context, name: app.name, me: ws.me });
  latest.current = { onOpenRecord, context, name: app.name, me: ws.me };
  const { onAppEvent } = ws;

  // Launch: a new frame for each app, release, attempt and reload.
  useEffect(() => {
    let live = true;
    setPhase({ kind: "launching" });
    api.launch(app.id, { draft, versionId }).then(
      (answer) => {
        if (!live) return;
        const url = launchAddress(answer?.url, server);
        if (!url) setPhase({ kind: "failed", message: LAUNCH_ELSEWHERE });
        else setPhase({ kind: "open", url, env: answer.env === "preview" ? "preview" : "live" });
      },
      (error: unknown) => live && setPhase({ kind: "failed", message: errorText(error) }),
    );
    return () => {
      live = false;
    };
  }, [api, app.id, draft, versionId, server, attempt, reloadKey]);

  const open = phase.kind === "open" ? phase : null;
  const url = open?.url ?? null;
  const env = open?.env ?? null;

  // The host of the open frame; it goes with the frame.
  useEffect(() => {
    if (!url || !env) return;
    setSession("waiting");
    const me = latest.current.me;
    const h = new FrameHost({
      env,
      apiBase: apiBaseOf(server),
      app: { id: app.id, name: latest.current.name },
      viewer: { id: me?.id ?? "", name: me?.displayName ?? "", handle: me?.handle ?? "" },
      context: latest.current.context,
      frame: () => frame.current?.contentWindow ?? null,
      token: (e) => api.token(app.id, e),
      theme: () => pageTheme(),
      onOpenRecord: (entity, id) => latest.current.onOpenRecord(entity, id),
      onClosed: () => setPhase({ kind: "closed" }),
      onFailed: (message) => setPhase({ kind: "failed", message }),
      onState: setSession,
    });
    host.current = h;
    const onMessage = (event: MessageEvent) => h.receive(event);
    window.addEventListener("message", onMessage);
    const stopTheme = watchTheme(() => h.theme());
    const stopEvents = onAppEvent((event) => {
      if (event.type !== "app.records.changed") return;
      const e = event as unknown as Record<string, unknown>;
      if (e.appId !== app.id || e.env !== env) return;
      if (typeof e.entity !== "string" || typeof e.change !== "string") return;
      const ids = Array.isArray(e.ids) ? e.ids.filter((id) => typeof id === "string") : [];
      h.recordsChanged(e.entity, ids, e.change);
    });
    return () => {
      window.removeEventListener("message", onMessage);
      stopTheme();
      stopEvents();
      h.dispose();
      if (host.current === h) host.current = null;
    };
  }, [url, env, server, api, app.id, onAppEvent]);

  const relaunch = () => setAttempt((n) => n + 1);

  if (phase.kind === "launching") {
    return (
      <div className="pm-appframe pm-appframe--note" role="status">
        <Spinner />
        <span>
          Opening <Isolate>{app.name}</Isolate>…
        </span>
      </div>
    );
  }
  if (phase.kind === "failed") {
    return (
      <div className="pm-appframe pm-appframe--note" role="alert">
        <p>{phase.message}</p>
        <Button variant="secondary" onClick={relaunch}>
          Try again
        </Button>
      </div>
    );
  }
  if (phase.kind === "closed") {
    return (
      <div className="pm-appframe pm-appframe--note" role="status">
        <p>
          <strong>{CLOSED_TITLE}</strong>
          {CLOSED_TEXT}
        </p>
        <Button variant="secondary" icon="refresh-cw" onClick={relaunch}>
          Reload the app
        </Button>
      </div>
    );
  }
  return (
    <div className="pm-appframe" data-session={session}>
      <iframe
        key={`${phase.url}#${attempt}#${reloadKey}`}
        ref={frame}
        className="pm-appframe__frame"
        title={app.name}
        src={phase.url}
        sandbox="allow-scripts allow-forms"
        referrerPolicy="no-referrer"
        onLoad={() => host.current?.loaded()}
      />
    </div>
  );
}
