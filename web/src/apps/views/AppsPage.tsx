// The Apps page: the directory, or one app's page when a request named one.
import { useCallback, useEffect, useState } from "react";
import { AppPage } from "../page/AppPage";
import { useApps } from "../provider";
import type { PageProps } from "../../shell/sidebarSlots";
import { backFrom, onAppTarget } from "../target";
import { pendingAppTarget } from "../targetParse";
import type { AppTarget } from "../types";
import { Directory } from "./Directory";

export function AppsPage({ compact }: PageProps) {
  const [target, setTarget] = useState<AppTarget>(() => pendingAppTarget() ?? {});
  useEffect(() => {
    // Taken once mounted, so opening the page again from the sidebar shows the directory.
    const take = () => {
      const next = pendingAppTarget(true);
      if (next) setTarget((now) => (sameTarget(now, next) ? now : next));
    };
    take();
    return onAppTarget(take);
  }, []);
  const { setActive } = useApps();
  const appId = target.appId ?? null;
  useEffect(() => {
    setActive(appId);
    return () => setActive(null);
  }, [appId, setActive]);
  const onBack = useCallback(() => backFrom(target), [target]);
  if (!target.appId) return <Directory compact={compact} />;
  return <AppPage key={target.appId} target={target} place="main" onBack={onBack} />;
}

function sameTarget(a: AppTarget, b: AppTarget): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}
