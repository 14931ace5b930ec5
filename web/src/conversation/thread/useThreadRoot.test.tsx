import { act, fireEvent, screen } from "@testing-library/react";
import { useState } from "react";
import type { FakeReply } from "../../lib/api/testing";
import { message } from "../../lib/live/testing";
import { ROOM, mountInWorkspace, restoreFetch } from "../../messages/actions/testWorkspace";
import { useThreadRoot } from "./useThreadRoot";

afterEach(() => restoreFetch());

function Root() {
  const [rootId, setRootId] = useState("m-first");
  const { root } = useThreadRoot(rootId);
  return (
    <>
      <p data-testid="root">{root?.body ?? "none"}</p>
      <button type="button" onClick={() => setRootId("m-second")}>
        Second
      </button>
    </>
  );
}

describe("a thread root the store doesn't hold", () => {
  it("is fetched, and an answer for the thread opened before is dropped", async () => {
    const answers: ((reply: FakeReply) => void)[] = [];
    const late = () => new Promise<FakeReply>((resolve) => answers.push(resolve));
    const reply = (id: string, body: string) => ({
      json: { root: message({ id, roomId: ROOM.id, body }), replies: [] },
    });
    await mountInWorkspace(<Root />, {
      routes: {
        "GET /api/messages/m-first/thread": late,
        "GET /api/messages/m-second/thread": late,
      },
    });
    fireEvent.click(screen.getByRole("button", { name: "Second" }));
    await act(async () => {});
    // Loading replies and fetching the root, for each thread.
    expect(answers).toHaveLength(4);
    await act(async () => {
      for (const answer of answers.slice(2)) answer(reply("m-second", "Second root"));
    });
    expect(screen.getByTestId("root").textContent).toBe("Second root");
    await act(async () => {
      for (const answer of answers.slice(0, 2)) answer(reply("m-first", "First root"));
    });
    expect(screen.getByTestId("root").textContent).toBe("Second root");
  });
});
