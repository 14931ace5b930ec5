// Copying an agent chat as Markdown and sharing the agent's last answer to a room.
export { useChatShare, COPIED_TEXT, COPY_FAILED } from "./useChatShare";
export type { ChatShare, ChatShareOptions } from "./useChatShare";
export { chatMarkdown, EXPORT_MAX } from "./markdown";
export type { ChatMarkdownInput } from "./markdown";
export { ShareAnswerDialog, answerPreview, firstRoom } from "./ShareAnswerDialog";
export type { ShareAnswerDialogProps } from "./ShareAnswerDialog";
