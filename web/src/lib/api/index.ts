export { ApiError, errorText, isApiError } from "./errors";
export { createApi, type Api } from "./client";
export { request, onUnauthorized, query, type Method } from "./request";
export { normalizeServer, serverHost, prepareTypedServer, isAllowedServer } from "./server";
export { probeServer, lookUpServerVersion, NOT_PELLMORA } from "./probe";
export { versionRelation, APP_VERSION, type VersionRelation, type VersionSize } from "./version";
export {
  FEATURES,
  featureError,
  featureLabel,
  hasFeature,
  missingFeatures,
  type FeatureHolder,
  type FeatureName,
} from "./features";
export {
  attachClip,
  fileDisplayName,
  uploadFiles,
  uploadPicture,
  addCustomEmoji,
  type ClipData,
  type UploadOptions,
} from "./upload";
export type * from "./types";
