// What an agent remembers from one chat: the panel beside the chat and its data.
export { useChatMemory, REFRESH_EVERY_MS, REFRESH_GAP_MS } from "./useChatMemory";
export type { ChatMemory, ChatMemoryOptions } from "./useChatMemory";
export { ChatMemoryPanel } from "./ChatMemoryPanel";
export type { ChatMemoryPanelProps } from "./ChatMemoryPanel";
