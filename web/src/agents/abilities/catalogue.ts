// The capability catalogue (templates and command groups): fetched once per page load and
// server, shared by every view, and fetched again on the next visit after a failure.
import { useEffect, useState } from "react";
import type { Api, CapabilityCatalogue } from "../../lib/api/client";
import { useWorkspace } from "../../lib/live";

type CatalogueApi = Pick<Api, "server" | "workspaceId" | "capabilities">;

const requests = new Map<string, Promise<CapabilityCatalogue>>();
const answers = new Map<string, CapabilityCatalogue>();

const keyOf = (api: CatalogueApi) => `${api.server}\n${api.workspaceId ?? ""}`;

const list = <T>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);

/** The catalogue of the api's server; a failed request is dropped so the next call retries. */
export function loadCapabilities(api: CatalogueApi): Promise<CapabilityCatalogue> {
  const key = keyOf(api);
  let request = requests.get(key);
  if (!request) {
    const sent = api.capabilities().then((answer) => {
      const catalogue = { templates: list(answer?.templates), groups: list(answer?.groups) };
      answers.set(key, catalogue as CapabilityCatalogue);
      return catalogue as CapabilityCatalogue;
    });
    sent.catch(() => {
      if (requests.get(key) === sent) requests.delete(key);
    });
    requests.set(key, sent);
    request = sent;
  }
  return request;
}

/** Forgets every cached catalogue (tests). */
export function resetCapabilities(): void {
  requests.clear();
  answers.clear();
}

/** The catalogue, or null while it loads (and after a failure, until a later visit retries). */
export function useCapabilities(): CapabilityCatalogue | null {
  const { api } = useWorkspace();
  const key = keyOf(api);
  const [loaded, setLoaded] = useState<{ key: string; catalogue: CapabilityCatalogue } | null>(
    null,
  );
  useEffect(() => {
    if (answers.has(key)) return;
    let live = true;
    loadCapabilities(api).then(
      (catalogue) => live && setLoaded({ key, catalogue }),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [api, key]);
  return answers.get(key) ?? (loaded?.key === key ? loaded.catalogue : null);
}
