// Agent chats and private answers: catch-up, drafts, summaries, translations, the chat's own
// conversation and model, and what an agent remembers or may do.
import type { CommandRecord } from "../types";
import { CATCHUP } from "./agentChat/catchup";
import { CHAT_COMMANDS } from "./agentChat/chat";
import { MEMORY_COMMANDS } from "./agentChat/memory";
import { DRAFT, TLDR, TRANSLATE } from "./agentChat/privateAnswers";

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
> = {
  catchup: CATCHUP,
  ...CHAT_COMMANDS,
  draft: DRAFT,
  tldr: TLDR,
  translate: TRANSLATE,
  ...MEMORY_COMMANDS,
};
