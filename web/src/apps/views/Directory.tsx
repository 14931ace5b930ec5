// The Apps directory: every app the user can open, searchable by name and place, in use or
// archived, with the managers' banner when releases wait for them.
import { useEffect, useMemo, useState } from "react";
import { errorText } from "../../lib/api/errors";
import { useLive } from "../../lib/live";
import type { PageProps } from "../../shell/sidebarSlots";
import { Banner, Button, EmptyState, PaneHeader, Select, Spinner, Tabs, TextInput } from "../../ui";
import { directorySubtitle, emptyText, filterApps, waitingBanner } from "../directory/logic";
import { useApps } from "../provider";
import { openApp } from "../target";
import type { App } from "../types";
import { AppTile } from "./AppTile";
import { NewAppDialog } from "../new/NewAppDialog";
import { useAppWords } from "./useAppWords";
import "./apps.css";

type Shelf = "inUse" | "archived";

const NONE: readonly App[] = [];

const SHELVES = [
  { id: "inUse", label: "In use" },
  { id: "archived", label: "Archived" },
] as const;

export function Directory({ compact }: PageProps) {
  const { apps, loaded, api } = useApps();
  const workspace = useLive((s) => s.workspace?.name ?? "this workspace");
  const { whereOf, byOf } = useAppWords();
  const [query, setQuery] = useState("");
  const [roomId, setRoomId] = useState<string | null>(null);
  const [shelf, setShelf] = useState<Shelf>("inUse");
  const [creating, setCreating] = useState(false);
  const archived = useArchived(api.list, shelf === "archived");

  const source = shelf === "archived" ? (archived.apps ?? NONE) : apps;
  const shown = useMemo(() => filterApps(source, { query, roomId }), [source, query, roomId]);
  const banner = shelf === "inUse" ? waitingBanner(apps) : null;
  const places = useMemo(() => {
    const ids = [...new Set([...apps, ...(archived.apps ?? [])].map((a) => a.roomId))];
    return ids
      .map((id) => ({ value: id, label: whereOf(id) }))
      .sort((a, b) => a.label.localeCompare(b.label));
  }, [apps, archived.apps, whereOf]);
  const open = (app: App) => openApp({ appId: app.id });
  const ready = shelf === "archived" ? archived.apps !== null || !!archived.error : loaded;

  return (
    <div className="pm-apps" data-compact={compact ? "1" : undefined}>
      <PaneHeader
        title="Apps"
        subtitle={directorySubtitle(apps.length, workspace)}
        actions={
          <Button icon="plus" onClick={() => setCreating(true)}>
            New app
          </Button>
        }
      />
      <div className="pm-apps__body">
        {banner && (
          <Banner
            tone="warning"
            icon="clock"
            action={
              <Button
                size="sm"
                variant="secondary"
                onClick={() => openApp({ appId: banner.first.id, tab: "versions" })}
              >
                Review
              </Button>
            }
          >
            {banner.text}
          </Banner>
        )}
        <div className="pm-apps__filters">
          <TextInput
            type="search"
            className="pm-apps__search"
            placeholder="Search apps"
            aria-label="Search apps"
            value={query}
            onChange={(e) => setQuery(e.target.value)}
          />
          <Select
            aria-label="Where"
            className="pm-apps__where"
            value={roomId ?? ""}
            options={[{ value: "", label: "Everywhere" }, ...places]}
            onChange={(e) => setRoomId(e.target.value || null)}
          />
          <Tabs
            aria-label="In use or archived"
            tabs={SHELVES}
            value={shelf}
            onChange={(id) => setShelf(id as Shelf)}
          />
        </div>
        {!ready ? (
          <div className="pm-apps__loading">
            <Spinner />
          </div>
        ) : shelf === "archived" && archived.error ? (
          <Banner tone="danger">{archived.error}</Banner>
        ) : shown.length === 0 ? (
          <EmptyState
            icon="layout-dashboard"
            text={emptyText(shelf === "archived", source.length)}
            action={
              shelf === "inUse" && source.length === 0 ? (
                <Button icon="plus" onClick={() => setCreating(true)}>
                  New app
                </Button>
              ) : undefined
            }
          />
        ) : (
          <ul
            className="pm-apps__grid"
            aria-label={shelf === "archived" ? "Archived apps" : "Apps"}
          >
            {shown.map((app) => (
              <AppTile
                key={app.id}
                app={app}
                where={whereOf(app.roomId)}
                by={byOf(app)}
                onOpen={open}
              />
            ))}
          </ul>
        )}
      </div>
      {creating && <NewAppDialog roomId={null} onClose={() => setCreating(false)} />}
    </div>
  );
}

/** The archived apps, fetched when the Archived list is first shown and again on each return. */
function useArchived(list: (o: { archived: boolean }) => Promise<App[]>, on: boolean) {
  const [state, setState] = useState<{ apps: App[] | null; error: string | null }>({
    apps: null,
    error: null,
  });
  useEffect(() => {
    if (!on) return;
    let live = true;
    list({ archived: true }).then(
      (apps) => live && setState({ apps, error: null }),
      (e: unknown) => live && setState({ apps: null, error: errorText(e) }),
    );
    return () => {
      live = false;
    };
  }, [list, on]);
  return state;
}
