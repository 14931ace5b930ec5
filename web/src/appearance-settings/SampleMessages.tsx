// The preview's two messages, drawn by the real message row so every setting shows in them.
import { useMemo } from "react";
import type { Member } from "../lib/live";
import { MessageItem, SampleMembersContext } from "../messages/row";
import type { MessageRecord } from "../messages/types";
import "./look.css";

const RINA = { id: "sample-rina", handle: "rina", displayName: "Rina Solberg", kind: "human" };
const ARLO = { id: "sample-arlo", handle: "arlo", displayName: "Arlo Fenwick", kind: "human" };
const PEOPLE: ReadonlyMap<string, Member> = new Map(
  [RINA, ARLO].map((m) => [m.id, m as unknown as Member]),
);

function todayAt(hours: number, minutes: number): string {
  const at = new Date();
  at.setHours(hours, minutes, 0, 0);
  return at.toISOString();
}

function sample(id: string, author: string, body: string, at: string): MessageRecord {
  return {
    id,
    roomId: "sample-launch",
    parentId: null,
    kind: "message",
    authorMemberId: author,
    body,
    createdAt: at,
  };
}

export function SampleMessages() {
  const messages = useMemo(
    () => [
      sample(
        "sample-1",
        RINA.id,
        "The launch checklist is in [the brief](https://example.com/brief); shout if anything is missing.",
        todayAt(10, 42),
      ),
      sample("sample-2", ARLO.id, "```sh\nnpm run release -- --tag 2.4\n```", todayAt(10, 44)),
    ],
    [],
  );
  return (
    <SampleMembersContext.Provider value={PEOPLE}>
      {/* Only to look at: no actions, no focus. */}
      <div className="pm-look__msgs" inert>
        {messages.map((m) => (
          <MessageItem
            key={m.id}
            message={m}
            conversation={undefined}
            inRoom={false}
            grouped={false}
            flash={false}
            threadOpen={false}
            unread={false}
            arrived={false}
          />
        ))}
      </div>
    </SampleMembersContext.Provider>
  );
}
