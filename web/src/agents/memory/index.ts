// An agent's memory: the view with its four tabs, and the section of the agent's settings
// that shows it (with its mark, the number of live memories).
export { MemoryView, FLASH_MS, type MemoryViewProps, type MemoryTab } from "./view/MemoryView";
export { MemorySection, useMemorySectionMark } from "./view/MemorySection";
export { useMemory, type MemoryContextValue } from "./view/context";
