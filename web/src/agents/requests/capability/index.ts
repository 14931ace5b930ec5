// Capability requests: install, permission, access, denials and connection.
export { CapabilityRequestCard, CapabilityRequestView } from "./CapabilityRequestCard";
export type { CapabilityRequestViewProps } from "./CapabilityRequestCard";
export { RequestCard, RequestFallback, type RequestCardProps } from "./RequestCard";
export { useRequestRecord } from "./useRecord";
