// Copying a link's address, with the toast that says how it went.
import { useCallback } from "react";
import { useCopyText, useToast } from "../../ui";

export const LINK_COPIED = "Link copied";
export const LINK_NOT_COPIED = "Couldn't copy the link";

export function useCopyLink(): (address: string) => Promise<void> {
  const copyText = useCopyText();
  const toast = useToast();
  return useCallback(
    async (address: string) => {
      let ok: boolean;
      try {
        ok = await copyText(address);
      } catch {
        ok = false;
      }
      if (ok) toast(LINK_COPIED);
      else toast(LINK_NOT_COPIED, { tone: "danger" });
    },
    [copyText, toast],
  );
}
