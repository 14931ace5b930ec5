// The line under a question an agent was asked on someone's behalf: who, from where, and how
// it went.
import { sendBus } from "../../shell/bus";
import { useMessageSlots } from "../slots";
import type { MessageRecord } from "../types";
import type { RowWorld } from "./world";

const STATUS: Record<string, string> = {
  open: "Waiting for an answer",
  answered: "Answered",
  failed: "Couldn't be answered",
  refused: "Not asked",
};

export function AskLine({
  ask,
  world,
}: {
  ask: NonNullable<MessageRecord["ask"]>;
  world: RowWorld;
}) {
  const slots = useMessageSlots();
  const handle = world.memberOf(ask.targetAgentId)?.handle;
  const origin = ask.origin;
  const roomId = origin?.roomId;
  const todoId = origin?.todoId;
  const openTodo = slots.openTodo;
  return (
    <div className="pm-msg__ask">
      <span>{`Question for ${handle ? `@${handle}` : "an agent"}`}</span>
      {origin?.label && (
        <>
          {" · "}
          {roomId ? (
            <button
              type="button"
              className="pm-msg__link"
              onClick={() => sendBus("pellmora:open-conversation", { id: roomId })}
            >
              {origin.label}
            </button>
          ) : (
            <span>{origin.label}</span>
          )}
        </>
      )}
      {todoId && openTodo && (
        <>
          {" · "}
          <button type="button" className="pm-msg__link" onClick={() => openTodo(todoId)}>
            Its to-do
          </button>
        </>
      )}
      {" · "}
      <span
        className={`pm-msg__ask-status pm-msg__ask-status--${ask.status in STATUS ? ask.status : "open"}`}
      >
        {STATUS[ask.status] ?? STATUS.open}
      </span>
    </div>
  );
}
