export { THEME_KEY, APPEARANCE_KEY, APPEARANCE_CSS_KEY } from "./keys";
export * from "./settings";
export * from "./theme";
export * from "./themes";
export * from "./themeCss";
export * from "./apply";
export { rewriteCondition } from "./motion";
