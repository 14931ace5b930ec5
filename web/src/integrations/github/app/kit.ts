// What every part of the GitHub App panel shares: the client, the loaded state, and the one
// routine its actions run through.
import { useCallback, useMemo } from "react";
import { useAction } from "../../../agents/useAction";
import { openLink } from "../../../desktop";
import { useWorkspace } from "../../../lib/live";
import { isWebAddress } from "../../../relays/logic";
import { useToast } from "../../../ui";
import {
  githubAppClient,
  type GithubAppClient,
  type GithubLink,
  type GithubSettings,
} from "../client";

export const NOT_WEB_ADDRESS =
  "The server gave an address that isn't a web page, so it wasn't opened.";

export interface PanelKit {
  client: GithubAppClient;
  settings: GithubSettings;
  links: GithubLink[];
  /** A workspace owner. */
  owner: boolean;
  meId: string;
  features: readonly string[];
  busy: string | null;
  /**
   * Runs one action: busy while it runs; on success its toast and the settings and links
   * load again; on failure the server's message as a danger toast.
   */
  run<T>(
    name: string,
    send: () => Promise<T>,
    done?: string | ((answer: T) => string | void),
  ): Promise<T | undefined>;
  /** Opens an address the server gave, in the browser, when it's a web address. */
  open(address: string | null | undefined): boolean;
}

export function usePanelKit(
  settings: GithubSettings,
  links: GithubLink[],
  owner: boolean,
  reload: () => void,
): PanelKit {
  const ws = useWorkspace();
  const action = useAction();
  const toast = useToast();
  const client = useMemo(() => githubAppClient(ws.api), [ws.api]);
  const { run: runAction, busy } = action;
  const run = useCallback(
    async <T>(
      name: string,
      send: () => Promise<T>,
      done?: string | ((answer: T) => string | void),
    ): Promise<T | undefined> => {
      let ok = false;
      const answer = await runAction(
        name,
        async () => {
          const got = await send();
          ok = true;
          return got;
        },
        done,
      );
      if (ok) reload();
      return answer;
    },
    [runAction, reload],
  );
  const open = useCallback(
    (address: string | null | undefined) => {
      if (!address || !isWebAddress(address)) {
        toast(NOT_WEB_ADDRESS, { tone: "danger" });
        return false;
      }
      openLink(address.trim());
      return true;
    },
    [toast],
  );
  return {
    client,
    settings,
    links,
    owner,
    meId: ws.me?.id ?? "",
    features: ws.capabilities.features ?? [],
    busy,
    run,
    open,
  };
}
