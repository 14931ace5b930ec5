export { useVirtualRows, ROW_ATTRIBUTE } from "./useVirtualRows";
export type { VirtualRow, VirtualRows, VirtualRowsOptions } from "./useVirtualRows";
export { scrollRoot } from "./scrollRoot";
