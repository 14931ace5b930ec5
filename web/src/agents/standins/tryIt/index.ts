// The try-it panel: what the stand-in would say to a message, without posting anything.
export { TryItPanel, type TryItPanelProps } from "./TryItPanel";
