// The update banner as the gate and the sidebar mount it: nothing while there is no update,
// and the banner's views, a chunk of their own, once there is one.
import { useEffect, useSyncExternalStore } from "react";
import { lazyView } from "../../app/lazyView";
import { bannerUpdate, updates, type UpdateStore } from "./updates";

export function useUpdates(store: UpdateStore = updates) {
  return useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
}

/** Whether the update banner is showing, for the notices it takes the place of. */
export function useUpdateBannerShown(store: UpdateStore = updates): boolean {
  return bannerUpdate(useUpdates(store)) !== null;
}

const BannerView = lazyView(() => import("./UpdateViews").then((m) => m.UpdateBanner));

/** The update banner for the gate and the sidebar; never outside the desktop shell. */
export function UpdateBanner({ store = updates }: { store?: UpdateStore }) {
  const shown = useUpdateBannerShown(store);
  // The background check starts with the banner's place, before there is an update to show.
  useEffect(() => store.startBackground(), [store]);
  return shown ? <BannerView store={store} /> : null;
}
UpdateBanner.preload = BannerView.preload;
