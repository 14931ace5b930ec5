import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { TODO_NOTIFY_KEY } from "../../../lib/storageKeys";
import { ME, mountInWorkspace, restoreFetch } from "../../../messages/actions/testWorkspace";
import { NotifyBell } from "./Bell";
import { fakeTodos } from "./testing";

afterEach(() => {
  restoreFetch();
  localStorage.clear();
});

describe("NotifyBell", () => {
  it("turns a group off on this device, and closes on Escape", async () => {
    const store = fakeTodos([], ME.id);
    await mountInWorkspace(
      <store.Provider>
        <NotifyBell />
      </store.Provider>,
    );
    await act(async () => {});
    const bell = screen.getByRole("button", { name: "Task notifications" });
    await userEvent.click(bell);
    const pop = screen.getByRole("dialog", { name: "Task notifications" });
    expect(pop.textContent).toContain("Notify me on this device about");
    await userEvent.click(screen.getByRole("switch", { name: /^Comments/ }));
    expect(store.value.prefs).toEqual({
      reminders: true,
      agents: true,
      assignments: true,
      comments: false,
    });
    expect(JSON.parse(localStorage.getItem(TODO_NOTIFY_KEY)!)).toMatchObject({ comments: false });
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(bell).toHaveFocus();
  });
});
