export { HoverActions, type HoverActionsProps } from "./HoverActions";
