import type { ReactNode } from "react";

/** Lends the composer its recorder (the composer's RecorderSlot). */
export function ClipRecorderProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
