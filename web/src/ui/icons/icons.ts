export { LUCIDE } from "./lucideSet";
export { DUOTONE, BRANDS } from "./drawings";
