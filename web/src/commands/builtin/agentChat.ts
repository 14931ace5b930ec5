// Agent chats and private answers: catch-up, drafts, summaries, translations, the chat's own
// conversation and model, and what an agent remembers or may do.
import type { CommandRecord } from "../types";

export const AGENT_CHAT_COMMANDS: Partial<
  Record<
    | "catchup"
    | "new"
    | "resume"
    | "compact"
    | "clear"
    | "model"
    | "draft"
    | "tldr"
    | "translate"
    | "remember"
    | "grant",
    CommandRecord
  >
> = {};
