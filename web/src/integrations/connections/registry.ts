// Panels other areas put into the Connections section: the GitHub App's and the feeds'. Each
// comes with the loader of what it shows; the section loads it when the workspace has the
// feature, and draws the panel inside its entry. Nothing registered: the entry shows only the
// section's own parts.
import {
  createContext,
  useContext,
  useSyncExternalStore,
  type ComponentType,
  type ReactNode,
} from "react";
import type { Api } from "../../lib/api/client";
import type { FeedServiceInfo } from "../feeds/services";

/** What the section reads of the GitHub App settings; a loader may answer more for its panel. */
export interface GithubAppState {
  /** The app was verified with GitHub. */
  verified: boolean;
}

export interface GithubPanelProps<S extends GithubAppState = GithubAppState> {
  state: S;
  canManage: boolean;
  /** Loads the settings again, after a change. */
  reload(): void;
  /** "Agents' GitHub tools": drawn inside the panel. */
  tools: ReactNode;
  /** "Use a personal access token instead": drawn in the panel's advanced part. */
  advanced: ReactNode;
}

export interface GithubIntegration<S extends GithubAppState = GithubAppState> {
  /** Asked when the workspace has the feature `github`. */
  load(api: Pick<Api, "call">): Promise<S>;
  Panel: ComponentType<GithubPanelProps<S>>;
}

/** What the section reads of a feed's source. */
export interface FeedSourceState {
  service: string;
  /** Connected. */
  ready: boolean;
}

export interface FeedPanelProps<S extends FeedSourceState = FeedSourceState> {
  service: FeedServiceInfo;
  /** The service's source; a missing one is the loader's to fill in. */
  source: S;
  canManage: boolean;
  /** Puts a request's answer in place of the service's source. */
  replace(source: S): void;
  /** "Agents' {label} tools": drawn inside the panel. */
  tools: ReactNode;
}

export interface FeedIntegration<S extends FeedSourceState = FeedSourceState> {
  /** Asked when the workspace has the feature `feeds`: one source per service. */
  load(api: Pick<Api, "call">): Promise<S[]>;
  /** A missing service's source. */
  empty(service: string): S;
  /** The entry's status for a ready source ("Connected", "Waiting for first event"…). */
  status(source: S): string;
  Panel: ComponentType<FeedPanelProps<S>>;
}

export interface IntegrationPanels {
  github(): GithubIntegration | undefined;
  feeds(): FeedIntegration | undefined;
  /** Each returns a function that takes the panel out again. */
  registerGithub<S extends GithubAppState>(integration: GithubIntegration<S>): () => void;
  registerFeeds<S extends FeedSourceState>(integration: FeedIntegration<S>): () => void;
  subscribe(fn: () => void): () => void;
  /** Changes on every registration, for `useSyncExternalStore`. */
  version(): number;
}

export function createIntegrationPanels(): IntegrationPanels {
  let github: GithubIntegration | undefined;
  let feeds: FeedIntegration | undefined;
  const listeners = new Set<() => void>();
  let version = 0;
  const changed = () => {
    version += 1;
    for (const fn of listeners) fn();
  };
  return {
    github: () => github,
    feeds: () => feeds,
    registerGithub(integration) {
      const mine = integration as unknown as GithubIntegration;
      github = mine;
      changed();
      return () => {
        if (github !== mine) return;
        github = undefined;
        changed();
      };
    },
    registerFeeds(integration) {
      const mine = integration as unknown as FeedIntegration;
      feeds = mine;
      changed();
      return () => {
        if (feeds !== mine) return;
        feeds = undefined;
        changed();
      };
    },
    subscribe(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    version: () => version,
  };
}

/** The app's own panels; tests give the section a fresh `createIntegrationPanels()`. */
export const integrationPanels = createIntegrationPanels();

export const IntegrationPanelsContext = createContext<IntegrationPanels>(integrationPanels);

/** The panels, re-rendering when one is registered or taken out. */
export function useIntegrationPanels(): IntegrationPanels {
  const panels = useContext(IntegrationPanelsContext);
  useSyncExternalStore(panels.subscribe, panels.version, panels.version);
  return panels;
}
