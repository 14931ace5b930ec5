export { THEME_KEY, APPEARANCE_KEY, APPEARANCE_CSS_KEY } from "./keys";
export * from "./settings";
export * from "./theme";
