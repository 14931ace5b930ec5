import { useState } from "react";
import { useSession } from "../../accounts/session";
import { WorkspaceProvider } from "../WorkspaceProvider";
import { useLive, useLiveEvents, useRoomMessages, useWorkspace } from "../WorkspaceProvider";

export function Harness() {
  const { account, api, me } = useSession();
  if (!account || !api || !me?.member || !me.workspace) return <p>Opening…</p>;
  return (
    <WorkspaceProvider
      key={`${account.server}|${me.workspace.id}`}
      api={api}
      account={account}
      me={me}
    >
      <Workspace />
    </WorkspaceProvider>
  );
}

const CONNECTION = { online: "Live", connecting: "Connecting…", offline: "Offline, retrying" };

function Workspace() {
  const ws = useWorkspace();
  const [open, setOpen] = useState<string | null>(null);
  const openRoom = (id: string) => {
    setOpen(id);
    ws.setActiveConversation(id);
    void ws.loadConversation(id).then(() => ws.noteAtEnd(id, true));
  };
  return (
    <main>
      <h1>{ws.state.workspace?.name}</h1>
      <p role="status" aria-label="Connection">
        {CONNECTION[ws.connection]}
        {ws.retryIn !== null && ` in ${ws.retryIn} s`}
      </p>
      {ws.connection === "offline" && (
        <button type="button" onClick={ws.retryNow}>
          Retry now
        </button>
      )}
      <ul aria-label="Conversations">
        {[...ws.state.conversations.values()].map((c) => (
          <li key={c.id} aria-label={ws.conversationTitle(c)}>
            <button type="button" onClick={() => openRoom(c.id)}>
              {ws.conversationTitle(c)}
            </button>{" "}
            <span>{`${c.unread ?? 0} unread, ${c.mentions ?? 0} mentions`}</span>
          </li>
        ))}
      </ul>
      {open && <Room id={open} />}
    </main>
  );
}

function Room({ id }: { id: string }) {
  const ws = useWorkspace();
  const messages = useRoomMessages(id);
  const [text, setText] = useState("");
  const [typing, setTyping] = useState<string[]>([]);
  const title = useLive((s) => s.conversations.get(id)?.name ?? "");
  useLiveEvents("accepted", (event) => {
    if (event.type !== "conversation.typing" || event.roomId !== id) return;
    const who = String(event.memberId);
    setTyping((now) => (event.typing ? [...new Set([...now, who])] : now.filter((m) => m !== who)));
  });
  const send = () => {
    ws.setTyping(id, null, false);
    void ws.send(id, text).then(() => setText(""));
  };
  return (
    <section aria-label={`Room ${title}`}>
      <ol aria-label="Messages">
        {messages?.map((m) => (
          <li key={m.id}>{`${ws.displayName(m.authorMemberId)}: ${m.body}`}</li>
        ))}
      </ol>
      <p aria-label="Typing">
        {typing.map((who) => `${ws.displayName(who)} is typing…`).join(" ")}
      </p>
      <textarea
        aria-label="Message"
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          ws.setTyping(id, null, e.target.value !== "");
        }}
      />
      <button type="button" onClick={send}>
        Send
      </button>
    </section>
  );
}
