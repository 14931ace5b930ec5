import { createContext, useContext, type ReactNode } from "react";

export type CopyText = (text: string) => boolean | Promise<boolean>;

/** Copies with the browser: the clipboard API, else a hidden text area. */
export async function browserCopyText(text: string): Promise<boolean> {
  try {
    if (navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(text);
      return true;
    }
  } catch {
    // Fall through to the text-area copy.
  }
  try {
    const area = document.createElement("textarea");
    area.value = text;
    area.setAttribute("readonly", "");
    area.style.position = "fixed";
    area.style.opacity = "0";
    document.body.appendChild(area);
    area.select();
    const ok = document.execCommand("copy");
    area.remove();
    return ok;
  } catch {
    return false;
  }
}

const ClipboardContext = createContext<CopyText>(browserCopyText);

/** Lets the desktop shell supply its own clipboard writer to the kit. */
export function ClipboardProvider({ copy, children }: { copy: CopyText; children: ReactNode }) {
  return <ClipboardContext.Provider value={copy}>{children}</ClipboardContext.Provider>;
}

export function useCopyText(): CopyText {
  return useContext(ClipboardContext);
}
