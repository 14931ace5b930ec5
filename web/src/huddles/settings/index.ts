export { HuddleSettings } from "./HuddleSettings";
