// The page a navigation entry shows: its own page, then its merged part under it.
import { useContext, useMemo, type ReactNode } from "react";
import { AiToolsPart, DevicePart, SignedInPart, UsagePart } from "./AccountParts";
import { SettingsEntryIcon, SettingsPart } from "./blocks";
import type { LayoutHint } from "./layout";
import { ACCOUNT_PARTS, WORKSPACE_SECTIONS, type NavEntry, type SettingsTarget } from "./nav";
import type { SettingsPageProps } from "./registry";
import { NotBuiltPage, PagePropsContext, usePages } from "./slots";

export interface SettingsContentProps {
  entry: NavEntry;
  target: SettingsTarget;
  layout: LayoutHint;
  onNavigate(target: SettingsTarget): void;
  onAddServer?: () => void;
  onOpenConversation?: (id: string) => void;
}

/** The page's own name, for a page no area provides yet. */
function pageLabel(key: string): string {
  const [section, id] = key.split(":");
  if (section === "account") return ACCOUNT_PARTS.find((p) => p.id === id)?.label ?? key;
  if (section === "workspace") return WORKSPACE_SECTIONS.find((s) => s.id === id)?.label ?? key;
  if (key === "profile") return "Your profile";
  return key === "agents" ? "Agents" : key === "computers" ? "Computers" : key;
}

function Page({ pageKey, onAddServer }: { pageKey: string; onAddServer?: () => void }) {
  const pages = usePages();
  const props = useContext(PagePropsContext);
  const Registered = pages.get(pageKey);
  if (pageKey === "account:you") return <SignedInPart onAddServer={onAddServer} />;
  if (pageKey === "account:device") return <DevicePart />;
  if (pageKey === "account:ai") return <AiToolsPart />;
  if (pageKey === "account:usage") return <UsagePart />;
  if (Registered && props) return <Registered {...props} />;
  return <NotBuiltPage label={pageLabel(pageKey)} />;
}

export function SettingsContent({
  entry,
  target,
  layout,
  onNavigate,
  onAddServer,
  onOpenConversation,
}: SettingsContentProps) {
  const { compact, narrow } = layout;
  const props = useMemo<SettingsPageProps>(
    () => ({ target, layout: { compact, narrow }, onNavigate, onOpenConversation }),
    [target, compact, narrow, onNavigate, onOpenConversation],
  );
  let body: ReactNode = <Page pageKey={entry.key} onAddServer={onAddServer} />;
  if (entry.second) {
    body = (
      <>
        <SettingsPart partKey={entry.key}>{body}</SettingsPart>
        <SettingsPart partKey={entry.second}>
          <Page pageKey={entry.second} onAddServer={onAddServer} />
        </SettingsPart>
      </>
    );
  }
  return (
    <PagePropsContext.Provider value={props}>
      <SettingsEntryIcon.Provider value={entry.icon}>{body}</SettingsEntryIcon.Provider>
    </PagePropsContext.Provider>
  );
}
