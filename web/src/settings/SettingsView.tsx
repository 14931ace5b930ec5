// Settings: the navigation column (a drawer on narrow screens), the breadcrumb and the page.
import { useEffect, useMemo, useRef, useState } from "react";
import { Icon, IconButton, useWidth } from "../ui";
import { serverHost } from "../lib/api/server";
import { useWorkspace } from "../lib/live";
import { readStored, writeStored } from "../lib/prefs/storage";
import { SettingsContent } from "./SettingsContent";
import { DeviceContext, useDevice, type DeviceInfo } from "./device";
import { startFind } from "./find";
import { layoutHint, usesDrawer } from "./layout";
import {
  activeKey,
  buildEntries,
  entryFor,
  groupEntries,
  groupTitle,
  mergeEntries,
  sectionStorageKey,
  type NavInput,
  type SettingsTarget,
} from "./nav";
import { settingsPages, type SettingsPages } from "./registry";
import { SettingsNav, type NavAgent } from "./SettingsNav";
import { PagesContext } from "./slots";
import "./settings.css";

export interface SettingsViewProps {
  /** Where Settings are open. */
  target: SettingsTarget;
  /** Moves Settings to another target. */
  onNavigate(target: SettingsTarget): void;
  /** Leaves Settings (Escape, "Rooms"). */
  onBack(): void;
  /** Shows the connect screen for another server; "Use another server" is hidden without it. */
  onAddServer?: () => void;
  /** Opens a conversation (and leaves Settings); passed on to pages that link to one. */
  onOpenConversation?: (id: string) => void;
  /** The pages other areas provide; the app's own registry by default. */
  pages?: SettingsPages;
  /** This device; the page's own by default. */
  device?: DeviceInfo;
}

const storedPart = (section: "account" | "workspace") => readStored(sectionStorageKey(section));

function prefersReducedMotion(): boolean {
  try {
    return window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;
  } catch {
    return false;
  }
}

/** Whether a modal dialog is open over the page. */
function modalOpen(): boolean {
  return document.querySelector("[aria-modal='true']") !== null;
}

export function SettingsView({ pages = settingsPages, device, ...props }: SettingsViewProps) {
  const inherited = useDevice();
  return (
    <PagesContext.Provider value={pages}>
      <DeviceContext.Provider value={device ?? inherited}>
        <SettingsScreen {...props} />
      </DeviceContext.Provider>
    </PagesContext.Provider>
  );
}

function SettingsScreen({
  target,
  onNavigate,
  onBack,
  onAddServer,
  onOpenConversation,
}: Omit<SettingsViewProps, "pages" | "device">) {
  const ws = useWorkspace();
  const workspaceName = ws.state.workspace?.name ?? "";
  const gateways = [...ws.state.gateways.values()];
  const agents: NavAgent[] = ws.agents
    .filter((a) => ws.canUseAgent(a.id) || ws.canManageAgent(a.id))
    .map((a) => ({ id: a.id, name: a.displayName, handle: a.handle }));
  const input: NavInput = {
    features: ws.capabilities.features ?? [],
    capabilities: ws.capabilities as Record<string, unknown>,
    isOwner: ws.me?.role === "owner",
    workspaceName,
    people: ws.people.length,
    agents: agents.length,
    computersOnline: gateways.filter((g) => g.online).length,
    computersTotal: gateways.length,
  };
  const inputKey = JSON.stringify(input);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- rebuilt only when the input's content changes
  const entries = useMemo(() => buildEntries(input), [inputKey]);
  const shown = useMemo(() => mergeEntries(entries), [entries]);
  const groups = useMemo(() => groupEntries(shown, workspaceName), [shown, workspaceName]);

  const key = activeKey(target, entries, storedPart);
  const entry = entryFor(key, shown);

  // Remember the last open part of the account and workspace sections.
  useEffect(() => {
    const [section, part] = key.split(":");
    if ((section === "account" || section === "workspace") && part) {
      writeStored(sectionStorageKey(section), part);
    }
  }, [key]);

  const rootRef = useRef<HTMLDivElement>(null);
  const scrollerRef = useRef<HTMLDivElement>(null);
  const width = useWidth<number>(rootRef, () => window.innerWidth);
  const contentWidth = useWidth<number>(scrollerRef, () => window.innerWidth);
  const drawer = usesDrawer(width);
  const [drawerOpen, setDrawerOpen] = useState(false);
  if (!drawer && drawerOpen) setDrawerOpen(false);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.defaultPrevented || modalOpen()) return;
      e.preventDefault();
      if (drawerOpen) setDrawerOpen(false);
      else onBack();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [drawerOpen, onBack]);

  // A second key shown under its entry is found as that part; "ai-tools" as its own part.
  let find = target.find;
  if (!find && entry && entry.key !== key) find = `part:${key}`;
  if (!find && key === "account:ai" && target.accountSection === "ai-tools") find = "part:ai-tools";
  useEffect(() => {
    const scroller = scrollerRef.current;
    if (!scroller) return;
    if (!find) {
      scroller.scrollTo?.({ top: 0 });
      return;
    }
    return startFind({ scroller, find, reducedMotion: prefersReducedMotion() });
  }, [find, key]);

  const choose = (t: SettingsTarget) => {
    setDrawerOpen(false);
    onNavigate(t);
  };

  const nav = (
    <SettingsNav
      groups={groups}
      entries={shown}
      current={entry?.key}
      target={target}
      agents={agents}
      viewer={{
        name: ws.user?.name ?? ws.me?.displayName ?? "",
        handle: ws.me?.handle,
        photo: ws.me?.photoUrl,
        id: ws.me?.id,
      }}
      workspace={{
        id: ws.state.workspace?.id ?? "",
        name: workspaceName,
        logoUrl: ws.state.workspace?.logoUrl,
        host: serverHost(ws.account.server),
      }}
      onChoose={choose}
      onBack={onBack}
    />
  );

  return (
    <div className="pm-settings" ref={rootRef} data-drawer={drawer ? "1" : undefined}>
      {!drawer && nav}
      {drawer && drawerOpen && (
        <>
          <div
            className="pm-settings__scrim"
            data-testid="settings-scrim"
            onClick={() => setDrawerOpen(false)}
          />
          <div className="pm-settings__drawer">{nav}</div>
        </>
      )}
      <main className="pm-settings__main">
        <div className="pm-settings__crumb" data-drag-strip="">
          {drawer && (
            <IconButton
              icon="hamburger"
              label="Show all settings"
              size="sm"
              aria-expanded={drawerOpen}
              onClick={() => setDrawerOpen(true)}
            />
          )}
          {entry && (
            <>
              <Icon name={entry.icon} size={16} />
              <span className="pm-settings__crumb-group">
                {groupTitle(entry.group, workspaceName)}
              </span>
              <Icon name="chevron-right" size={14} />
              <span className="pm-settings__crumb-label">{entry.label}</span>
            </>
          )}
          <span className="pm-settings__crumb-hint">
            <kbd>Esc</kbd> to close
          </span>
        </div>
        <div className="pm-settings__scroller" ref={scrollerRef}>
          <div className="pm-settings__content">
            {entry && (
              <SettingsContent
                entry={entry}
                target={target}
                layout={layoutHint(contentWidth)}
                onNavigate={onNavigate}
                onAddServer={onAddServer}
                onOpenConversation={onOpenConversation}
              />
            )}
          </div>
        </div>
      </main>
    </div>
  );
}
