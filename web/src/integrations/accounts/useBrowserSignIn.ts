// Signing in with a service in the browser: the server's address opens through the link opener
// (never in this page), then the card waits for the record to show the account.
import { useCallback, useState } from "react";
import { openLink } from "../../desktop";
import { useSignInWait } from "../polling";
import { openableAddress } from "./logic";

export const BAD_ADDRESS = "The server gave a sign-in address that can't be opened.";

export interface BrowserSignIn {
  waiting: boolean;
  /**
   * Asks for the address, opens it and waits until `done`; a refusal or a bad address throws
   * (the card's action toasts it).
   */
  begin<T>(
    ask: () => Promise<{ url?: unknown }>,
    poll: { load: () => Promise<T>; done: (answer: T) => boolean; onDone: (answer: T) => void },
  ): Promise<void>;
  /** Opens the same address again while waiting. */
  reopen(): void;
}

export function useBrowserSignIn(scope: unknown): BrowserSignIn {
  const wait = useSignInWait(scope);
  const [address, setAddress] = useState<string | null>(null);
  const { start } = wait;

  const begin = useCallback(
    async <T>(
      ask: () => Promise<{ url?: unknown }>,
      poll: { load: () => Promise<T>; done: (answer: T) => boolean; onDone: (answer: T) => void },
    ) => {
      const { url } = await ask();
      if (!openableAddress(url)) throw new Error(BAD_ADDRESS);
      setAddress(url);
      openLink(url);
      start(poll);
    },
    [start],
  );

  const reopen = useCallback(() => {
    if (address) openLink(address);
  }, [address]);

  return { waiting: wait.waiting, begin, reopen };
}
