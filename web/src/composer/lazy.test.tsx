import { act, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { mountInWorkspace, restoreFetch } from "../messages/actions/testWorkspace";
import { Composer } from "./index";

beforeEach(() => {
  // The page has no layout here; the composer only focuses itself when it is shown.
  vi.spyOn(Element.prototype, "getClientRects").mockReturnValue([
    new DOMRect(0, 0, 100, 20),
  ] as unknown as DOMRectList);
});

afterEach(() => {
  vi.restoreAllMocks();
  restoreFetch();
  localStorage.clear();
});

// The first test loads the composer's whole chunk, which can take a while on a busy machine.
describe("the composer's own chunk", { timeout: 30_000 }, () => {
  it("leaves the focus where the user put it while the chunk was on its way", async () => {
    await mountInWorkspace(
      <>
        <button type="button">Elsewhere</button>
        <Composer placeholder="Message #general" autoFocus draftKey="room:r1:main" />
      </>,
    );
    // Moved before the editor arrived.
    await act(async () => screen.getByRole("button", { name: "Elsewhere" }).focus());
    const box = await screen.findByRole(
      "textbox",
      { name: "Message #general" },
      { timeout: 25_000 },
    );
    await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Elsewhere" }));
    expect(box).not.toHaveFocus();
  });

  it("takes the focus once loaded when nothing else had it", async () => {
    await mountInWorkspace(
      <Composer placeholder="Message #design" autoFocus draftKey="room:r2:main" />,
    );
    const box = await screen.findByRole(
      "textbox",
      { name: "Message #design" },
      { timeout: 25_000 },
    );
    await waitFor(() => expect(box).toHaveFocus());
  });
});
