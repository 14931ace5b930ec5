// The desktop settings views, for the settings pages and the app shell to mount.
export { NotificationsPart, KIND_TEXTS } from "./NotificationsPart";
export { AppIconRow, CloseToTrayRow } from "./DeviceRows";
export { KeepAwakePart } from "./KeepAwakePart";
export { KeepAwakeBadge } from "./KeepAwakeBadge";
export { AboutThisApp } from "./UpdateViews";
export { UpdateBanner, useUpdates, useUpdateBannerShown } from "./UpdateBanner";
export { updates, UpdateStore, downloadSizes, bannerUpdate, releaseDay } from "./updates";
export type { UpdateState, UpdateStatus, UpdateSetup, Available } from "./updates";
export * from "./keepAwake";
