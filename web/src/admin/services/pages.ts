// The services pages, in one chunk loaded when one of them first opens.
export { StoragePage } from "./StoragePage";
export { EmailPage } from "./EmailPage";
export { TranscriptionPage } from "./TranscriptionPage";
export { MemoryPage } from "./MemoryPage";
export { VoicePage } from "./VoicePage";
