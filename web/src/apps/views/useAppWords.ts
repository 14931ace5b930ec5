// The words about an app that need the workspace: where it lives and who made it.
import { useCallback } from "react";
import { useWorkspace } from "../../lib/live";
import { whereText } from "../page/where";
import { creatorText } from "../texts";
import type { App } from "../types";

export function useAppWords() {
  const ws = useWorkspace();
  const { conversations, archived } = ws.state;
  const { conversationTitle, member } = ws;
  const whereOf = useCallback(
    (roomId: string) =>
      whereText(conversations.get(roomId) ?? archived.get(roomId), conversationTitle),
    [conversations, archived, conversationTitle],
  );
  const byOf = useCallback((app: App) => creatorText(member(app.createdBy)), [member]);
  return { whereOf, byOf };
}
