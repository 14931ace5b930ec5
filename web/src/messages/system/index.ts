export { SystemRow, type SystemRowProps } from "./SystemRow";
export { systemView, CARD_EVENTS, type SystemView, type SystemLookups } from "./systemText";
