// An agent's request to share a file publicly.
export { PublicLinkRequestCard, PublicLinkRequestView, FILE_GONE } from "./PublicLinkRequestCard";
export type { PublicLinkRequestViewProps } from "./PublicLinkRequestCard";
export { decisionLine, requestMeta } from "./texts";
