// Local-storage keys of this device's look. The boot script reads the same keys.
export const THEME_KEY = "pellmora.theme.v1";
export const APPEARANCE_KEY = "pellmora.appearance.v1";
export const APPEARANCE_CSS_KEY = "pellmora.appearance.css.v1";
