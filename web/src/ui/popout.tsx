import { createContext, useContext, type ReactNode } from "react";

/** The document and window a piece of the page lives in: the main one, or a pop-out's. */
export interface PopoutDocument {
  doc: Document;
  win: Window;
}

const PopoutContext = createContext<PopoutDocument | null>(null);

export function PopoutDocumentProvider({
  value,
  children,
}: {
  value: PopoutDocument;
  children: ReactNode;
}) {
  return <PopoutContext.Provider value={value}>{children}</PopoutContext.Provider>;
}

/** Where portals, outside-press detection and key handlers should attach. */
export function usePopoutDocument(): PopoutDocument {
  return useContext(PopoutContext) ?? { doc: document, win: window };
}
