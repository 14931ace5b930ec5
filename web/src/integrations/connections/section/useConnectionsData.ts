// What the Connections section loads: the overview, and the GitHub App settings and feed
// sources when their panels are registered and the workspace has the feature.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../../../lib/api";
import { hasFeature } from "../../../lib/api/features";
import { useLive, useWorkspace } from "../../../lib/live";
import { useConnectionsClient } from "../client";
import { useIntegrationPanels, type FeedSourceState, type GithubAppState } from "../registry";
import type { ConnectionsOverview } from "../types";

export type Loaded<T> =
  { state: "loading" } | { state: "failed"; error: string } | { state: "ready"; value: T };

export function useConnectionsData() {
  const { api } = useWorkspace();
  const client = useConnectionsClient();
  const panels = useIntegrationPanels();
  const githubOn = useLive((s) => hasFeature(s.workspace, "github"));
  const feedsOn = useLive((s) => hasFeature(s.workspace, "feeds"));
  const github = panels.github();
  const feeds = panels.feeds();

  const [overview, setOverview] = useState<Loaded<ConnectionsOverview>>({ state: "loading" });
  const [githubState, setGithubState] = useState<GithubAppState | null>(null);
  const [sources, setSources] = useState<FeedSourceState[] | null>(null);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const reload = useCallback(async () => {
    try {
      const value = await client.overview();
      if (alive.current) setOverview({ state: "ready", value });
    } catch (e) {
      // A failed reload keeps what was shown; only the first load shows its failure.
      if (alive.current)
        setOverview((now) =>
          now.state === "ready" ? now : { state: "failed", error: errorText(e) },
        );
    }
  }, [client]);

  const reloadGithub = useCallback(async () => {
    if (!github || !githubOn) return setGithubState(null);
    try {
      const state = await github.load(api);
      if (alive.current) setGithubState(state);
    } catch {
      if (alive.current) setGithubState(null);
    }
  }, [api, github, githubOn]);

  const reloadFeeds = useCallback(async () => {
    if (!feeds || !feedsOn) return setSources(null);
    try {
      const list = await feeds.load(api);
      if (alive.current) setSources(list);
    } catch {
      // Their entries wait, with the connections' status.
      if (alive.current) setSources(null);
    }
  }, [api, feeds, feedsOn]);

  useEffect(() => {
    void reload();
  }, [reload]);
  useEffect(() => {
    void reloadGithub();
  }, [reloadGithub]);
  useEffect(() => {
    void reloadFeeds();
  }, [reloadFeeds]);

  const replaceSource = useCallback((source: FeedSourceState) => {
    setSources((now) => [...(now ?? []).filter((s) => s.service !== source.service), source]);
  }, []);

  return {
    client,
    overview,
    reload,
    feedsOn,
    github:
      github && githubOn ? { integration: github, state: githubState, reload: reloadGithub } : null,
    feeds: feeds && feedsOn ? { integration: feeds, sources, replace: replaceSource } : null,
  };
}

export type ConnectionsData = ReturnType<typeof useConnectionsData>;
