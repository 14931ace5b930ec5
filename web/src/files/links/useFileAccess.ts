// A file's conversation, who can open it and whether the viewer may share it, from the live
// workspace.
import { useCallback } from "react";
import { useWorkspace, type Conversation } from "../../lib/live";
import type { FileRecord } from "../../messages";
import { agentOwnedBy, canShareFile, fileAccess, type FileAccess } from "../rules";

type Conversations = ReadonlyMap<string, Conversation>;

/** The file's conversation as the viewer knows it, an archived one too. */
function conversationOf(
  file: FileRecord,
  conversations: Conversations,
  archived: Conversations,
): Conversation | undefined {
  const roomId = typeof file.roomId === "string" ? file.roomId : null;
  return roomId ? (conversations.get(roomId) ?? archived.get(roomId)) : undefined;
}

export function useFileAccess(file: FileRecord): {
  access: FileAccess;
  conversation: Conversation | undefined;
} {
  const ws = useWorkspace();
  const conversation = conversationOf(file, ws.state.conversations, ws.state.archived);
  const access = fileAccess({
    conversation,
    sharedAt: typeof file.createdAt === "string" ? file.createdAt : null,
    workspaceName: ws.state.workspace?.name ?? "",
    viewerId: ws.me?.id ?? "",
    members: ws.state.members,
  });
  return { access, conversation };
}

/** Whether the viewer may share a file outside its conversation. */
export function useCanShareFile(): (file: FileRecord) => boolean {
  const ws = useWorkspace();
  const { conversations, archived, members } = ws.state;
  const meId = ws.me?.id;
  return useCallback(
    (file) =>
      canShareFile(file, {
        conversation: conversationOf(file, conversations, archived),
        meId,
        ownsAgent: agentOwnedBy(members, meId),
      }),
    [conversations, archived, members, meId],
  );
}
