import { useEffect, useState } from "react";
import { APPEARANCE_EVENT, readAppearance, type AppearanceSettings } from "../lib/appearance";

/** The stored settings, re-read whenever "pellmora:appearance" says they changed. */
export function useAppearance(): AppearanceSettings {
  const [settings, setSettings] = useState(readAppearance);
  useEffect(() => {
    const reread = () => setSettings(readAppearance());
    window.addEventListener(APPEARANCE_EVENT, reread);
    return () => window.removeEventListener(APPEARANCE_EVENT, reread);
  }, []);
  return settings;
}
