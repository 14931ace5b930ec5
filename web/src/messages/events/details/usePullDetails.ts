// A pull request's description and files, read from the server for the open details; read
// again when the message is edited.
import { useEffect, useState } from "react";
import type { Api } from "../../../lib/api/client";
import { errorText } from "../../../lib/api/errors";
import { readPull, type PullDetails, type Service } from "./model";

export interface PullRead {
  reading: boolean;
  pull: PullDetails | null;
  failure: string | null;
}

const IDLE: PullRead = { reading: false, pull: null, failure: null };

export function usePullDetails(
  api: Pick<Api, "githubPull" | "bitbucketPull">,
  messageId: string,
  service: Service | null,
  /** The message's edit mark: a new one reads again. */
  edited: string | null | undefined,
): PullRead {
  const [read, setRead] = useState<PullRead>(IDLE);
  useEffect(() => {
    if (!service) {
      setRead(IDLE);
      return;
    }
    let live = true;
    setRead((now) => ({ ...now, reading: true, failure: null }));
    const ask = service === "GitHub" ? api.githubPull(messageId) : api.bitbucketPull(messageId);
    ask.then(
      (raw) => live && setRead({ reading: false, pull: readPull(raw), failure: null }),
      (error: unknown) =>
        live && setRead({ reading: false, pull: null, failure: errorText(error) }),
    );
    return () => {
      live = false;
    };
  }, [api, messageId, service, edited]);
  return read;
}
