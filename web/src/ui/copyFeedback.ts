// Copying with feedback: "Copied" for a moment after it worked, a toast when it didn't.
import { useCallback, useEffect, useRef, useState } from "react";
import { useCopyText, type CopyText } from "./clipboard";
import { useToast } from "./Toast";

export const COPY_FAILED_TEXT = "Couldn't copy. Select it and copy it yourself.";

/** `copied` stays true for `ms` after a copy; `write` replaces the clipboard writer. */
export function useCopyFeedback(ms: number, write?: CopyText) {
  const copyText = useCopyText();
  const toast = useToast();
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  const copy = useCallback(
    async (text: string) => {
      let ok: boolean;
      try {
        ok = await (write ?? copyText)(text);
      } catch {
        ok = false;
      }
      if (!ok) {
        toast(COPY_FAILED_TEXT, { tone: "danger" });
        return;
      }
      setCopied(true);
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(() => {
        timer.current = null;
        setCopied(false);
      }, ms);
    },
    [ms, write, copyText, toast],
  );
  return { copied, copy };
}

/** Copies and says so in a toast: `done` when it worked, the copy-by-hand hint when it didn't. */
export function useCopyToast(write?: CopyText) {
  const copyText = useCopyText();
  const toast = useToast();
  return useCallback(
    async (text: string, done: string): Promise<boolean> => {
      let ok: boolean;
      try {
        ok = await (write ?? copyText)(text);
      } catch {
        ok = false;
      }
      toast(ok ? done : COPY_FAILED_TEXT, ok ? {} : { tone: "danger" });
      return ok;
    },
    [write, copyText, toast],
  );
}
