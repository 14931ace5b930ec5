// Where pages from other areas are drawn, and what shows until an area provides its page.
import { createContext, useContext, useSyncExternalStore } from "react";
import { EmptyState, type IconName } from "../ui";
import type { SettingsPageProps, SettingsPages } from "./registry";
import { settingsPages } from "./registry";

export const PagesContext = createContext<SettingsPages>(settingsPages);

/** Re-renders when an area registers or removes a page. */
export function usePages(): SettingsPages {
  const pages = useContext(PagesContext);
  useSyncExternalStore(pages.subscribe, pages.version, pages.version);
  return pages;
}

export const PagePropsContext = createContext<SettingsPageProps | null>(null);

/** A registered page or part, or nothing when no area has provided it. */
export function Slot({ name }: { name: string }) {
  const pages = usePages();
  const props = useContext(PagePropsContext);
  const Page = pages.get(name);
  return Page && props ? <Page {...props} /> : null;
}

/** Stands in for a page this version of the app doesn't have yet. */
export function NotBuiltPage({ label, icon }: { label: string; icon?: IconName }) {
  return (
    <div className="pm-settings-missing" data-settings-missing="">
      <EmptyState icon={icon} text={`${label} isn't in this version of the app yet.`} />
    </div>
  );
}
