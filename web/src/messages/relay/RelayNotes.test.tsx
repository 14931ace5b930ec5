import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useWorkspace } from "../../lib/live";
import { conversation } from "../../lib/live/testing";
import { ROOM, mountInWorkspace, msg, restoreFetch } from "../actions/testWorkspace";
import type { FormDialogProps } from "../blocks";
import type { PrivateAnswer } from "../types";
import { relayQueue, resetRelayQueueForTests } from "./queue";
import { RelayFormHost, RelayNotes } from "./RelayNotes";

// The blocks area draws forms and answers; here they only show what they were given.
vi.mock("../blocks", () => ({
  FormDialog: (p: FormDialogProps) => (
    <div role="dialog" aria-label={p.dialog.title}>
      <p>{`Sent to ${p.sentTo}`}</p>
      {Object.entries(p.errors).map(([field, error]) => (
        <p key={field} role="note">{`${field}: ${error}`}</p>
      ))}
      <button type="button" disabled={p.busy} onClick={() => p.onSubmit({ title: "Flaky test" })}>
        Submit
      </button>
      <button type="button" onClick={p.onClose}>
        Cancel
      </button>
    </div>
  ),
  PrivateAnswerView: (p: { answer: PrivateAnswer; label?: string; onDismiss?: () => void }) => (
    <section aria-label={p.label}>
      {p.answer.text}
      <button type="button" onClick={p.onDismiss}>
        Dismiss answer
      </button>
    </section>
  ),
}));

vi.setConfig({ testTimeout: 15_000 });

const OTHER_ROOM = conversation({ id: "r-2", name: "random" });
const message = msg({ id: "msg-1" });

function Switcher() {
  const ws = useWorkspace();
  return (
    <>
      <button type="button" onClick={() => ws.setActiveConversation(ROOM.id)}>
        Go to general
      </button>
      <button type="button" onClick={() => ws.setActiveConversation(OTHER_ROOM.id)}>
        Go to random
      </button>
    </>
  );
}

async function mount(routes = {}) {
  const mounted = await mountInWorkspace(
    <>
      <Switcher />
      <RelayNotes message={message} />
      <RelayFormHost />
    </>,
    { conversations: [ROOM, OTHER_ROOM], routes },
  );
  act(() => mounted.sockets.last().connect());
  return mounted;
}

const answer = (result: unknown, relay: unknown = { id: "b-1", name: "Tracker" }) => ({
  type: "message_action.answer",
  messageId: message.id,
  roomId: ROOM.id,
  relay,
  result,
});

beforeEach(() => resetRelayQueueForTests());
afterEach(() => restoreFetch());

it("shows a later form under its message without opening it, and opens it on request", async () => {
  const { sockets } = await mount();
  act(() => sockets.last().frame(answer({ open: { title: "New issue", callback_id: "issue" } })));
  expect(screen.queryByRole("dialog")).toBeNull();
  expect(
    screen.getByText("Tracker has a form for you · only you can see this"),
  ).toBeInTheDocument();
  expect(screen.getByRole("status")).toHaveTextContent("Tracker has a form for you.");

  await userEvent.click(screen.getByRole("button", { name: "Open “New issue”" }));
  const dialog = screen.getByRole("dialog", { name: "New issue" });
  expect(dialog).toHaveTextContent("Sent to Tracker");
  expect(screen.queryByText(/has a form for you · only you/)).toBeNull();
});

it("shows a private answer until it is dismissed", async () => {
  const { sockets } = await mount();
  act(() => sockets.last().frame(answer({ private: { text: "Filed as #12" } })));
  const note = screen.getByRole("region", { name: "Tracker · only you can see this" });
  expect(note).toHaveTextContent("Filed as #12");
  await userEvent.click(within(note).getByRole("button", { name: "Dismiss answer" }));
  expect(screen.queryByText("Filed as #12")).toBeNull();
});

it("shows nothing of another viewer's answers", async () => {
  await mount();
  const { handleActionResult } = await import("./queue");
  act(() =>
    handleActionResult(
      { private: { text: "Not for you" } },
      {
        viewerId: "m-other",
        messageId: message.id,
        roomId: ROOM.id,
        relay: { id: "b", name: "B" },
      },
      "later",
      () => {},
    ),
  );
  expect(screen.queryByText("Not for you")).toBeNull();
  expect(relayQueue().answers).toHaveLength(1);
});

it("sends the form, keeps it open with field errors, and closes it once accepted", async () => {
  const path = `/api/messages/${message.id}/message-actions/b-1/submit`;
  const { sockets, fetch } = await mount({
    [`POST ${path}`]: { json: { errors: { title: "Say what broke." } } },
  });
  act(() => sockets.last().frame(answer({ open: { title: "New issue", callback_id: "issue" } })));
  await userEvent.click(screen.getByRole("button", { name: "Open “New issue”" }));

  await userEvent.click(screen.getByRole("button", { name: "Submit" }));
  expect(fetch.requests.at(-1)).toMatchObject({
    method: "POST",
    body: { callbackId: "issue", values: { title: "Flaky test" } },
  });
  expect(screen.getByRole("note")).toHaveTextContent("title: Say what broke.");
  expect(screen.getByRole("dialog")).toBeInTheDocument();

  fetch.routes[`POST ${path}`] = { json: { error: "Tracker timed out." } };
  await userEvent.click(screen.getByRole("button", { name: "Submit" }));
  expect(screen.getByRole("alert")).toHaveTextContent("Tracker timed out.");
  expect(screen.getByRole("dialog")).toBeInTheDocument();
  expect(screen.queryByRole("note")).toBeNull();

  fetch.routes[`POST ${path}`] = { json: {} };
  await userEvent.click(screen.getByRole("button", { name: "Submit" }));
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  expect(screen.getByRole("status")).toHaveTextContent("Sent to Tracker.");
});

it("keeps the form open when sending fails, with the server's message", async () => {
  const { sockets } = await mount({
    [`POST /api/messages/${message.id}/message-actions/b-1/submit`]: {
      status: 502,
      json: { error: "The relay didn't answer." },
    },
  });
  act(() => sockets.last().frame(answer({ open: { title: "New issue", callback_id: "issue" } })));
  await userEvent.click(screen.getByRole("button", { name: "Open “New issue”" }));
  await userEvent.click(screen.getByRole("button", { name: "Submit" }));
  expect(screen.getByRole("alert")).toHaveTextContent("The relay didn't answer.");
  expect(screen.getByRole("button", { name: "Submit" })).toBeEnabled();
});

it("drops a room's answers and waiting forms when the user moves to another conversation", async () => {
  const { sockets } = await mount();
  await userEvent.click(screen.getByRole("button", { name: "Go to general" }));
  act(() => sockets.last().frame(answer({ private: { text: "Filed as #12" } })));
  act(() => sockets.last().frame(answer({ open: { title: "New issue" } })));
  expect(screen.getByText("Filed as #12")).toBeInTheDocument();

  await userEvent.click(screen.getByRole("button", { name: "Go to random" }));
  expect(screen.queryByText("Filed as #12")).toBeNull();
  expect(screen.queryByText(/has a form for you · only you/)).toBeNull();
  expect(relayQueue()).toMatchObject({ answers: [], waiting: [] });
});
