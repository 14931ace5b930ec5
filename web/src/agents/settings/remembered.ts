// The section an agent page opens at: the requested one when the viewer may see it, else the
// last one opened under the page's name ("agent", "reporter"…), else the first.
import { useEffect } from "react";
import { readStored, settingsSectionKey, writeStored } from "../../lib/storageKeys";

export function pickSection(
  ids: readonly string[],
  requested: string | null | undefined,
  stored: string | null,
): string | undefined {
  if (requested && ids.includes(requested)) return requested;
  if (stored && ids.includes(stored)) return stored;
  return ids[0];
}

/**
 * The section to show. A requested one is remembered; a fallback isn't, so an agent without
 * the remembered section doesn't make the next one forget it.
 */
export function useRememberedSection(
  name: string,
  ids: readonly string[],
  requested: string | null | undefined,
): string | undefined {
  const active = pickSection(ids, requested, readStored(settingsSectionKey(name)));
  const opened = active !== undefined && active === requested;
  useEffect(() => {
    if (opened) writeStored(settingsSectionKey(name), active);
  }, [name, active, opened]);
  return active;
}
