import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { Member } from "../lib/api/types";
import { sendBus } from "../shell/bus";
import { StatusDialogHost } from "./StatusDialogHost";
import { StatusRow } from "./StatusRow";
import { peopleHarness, type PeopleHarness } from "./testing";

// The dialog is its own chunk; fetched once here so a busy machine doesn't outwait the queries.
beforeAll(async () => {
  await import("./StatusDialog");
});

const session = vi.hoisted(() => ({ setMe: vi.fn(), refreshMe: vi.fn() }));
vi.mock("../lib/accounts/session", async (original) => ({
  ...(await original<typeof import("../lib/accounts/session")>()),
  useSession: () => session,
}));

// Wednesday 5 March 2025, 10:00 in New York (the tests' zone).
const NOW = new Date(2025, 2, 5, 10, 0);
let harness: PeopleHarness;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
  session.setMe.mockReset();
});
afterEach(() => {
  vi.useRealTimers();
  harness?.fetch.restore();
});

async function openDialog(viewer: Partial<Member> = {}) {
  harness = peopleHarness({ viewer });
  render(<StatusDialogHost />, { wrapper: harness.Wrapper });
  await act(async () => {});
  expect(screen.queryByRole("dialog")).toBeNull();
  act(() => sendBus("pellmora:set-status"));
  // The dialog's chunk loads on the first ask.
  return screen.findByRole("dialog", { name: "Set a status" });
}

describe("the status dialog", () => {
  it("lists the presets while empty; a preset fills emoji, text and clear-after", async () => {
    const dialog = await openDialog();
    const presets = within(dialog).getByRole("list", { name: "Suggestions" });
    expect(
      within(presets)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual([
      "🗓️In a meeting1 hour",
      "🚌Commuting30 minutes",
      "🤒Out sickToday",
      "🌴On vacationDon't clear",
      "🏡Working remotelyToday",
    ]);
    expect(within(dialog).getByRole("button", { name: "Save" })).toBeDisabled();
    await userEvent.click(within(presets).getByRole("button", { name: /In a meeting/ }));

    expect(within(dialog).getByRole("textbox", { name: "Status" })).toHaveValue("In a meeting");
    expect(within(dialog).getByRole("button", { name: "Change the emoji" })).toHaveTextContent(
      "🗓️",
    );
    expect(within(dialog).getByRole("button", { name: "Clear after" })).toHaveTextContent("1 hour");
    expect(within(dialog).queryByRole("list", { name: "Suggestions" })).toBeNull();

    await userEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(harness.patches()).toEqual([
      { status: { emoji: "🗓️", text: "In a meeting", expiresAt: "2025-03-05T16:00:00.000Z" } },
    ]);
    expect(await screen.findByText("Status set")).toBeInTheDocument();
    expect(session.setMe).toHaveBeenCalledWith(
      expect.objectContaining({ member: expect.anything() }),
    );
    expect(dialog).not.toBeInTheDocument();
  });

  it("sends the text trimmed, with no end when it isn't cleared", async () => {
    const dialog = await openDialog();
    await userEvent.type(within(dialog).getByRole("textbox", { name: "Status" }), "  Heads down  ");
    await userEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(harness.patches()).toEqual([
      { status: { emoji: "", text: "Heads down", expiresAt: null } },
    ]);
  });

  it("opens on the active status's end as a chosen time, and clears it", async () => {
    const dialog = await openDialog({
      status: { emoji: "🍜", text: "Lunch", expiresAt: new Date(2025, 2, 5, 12, 30).toISOString() },
    });
    expect(within(dialog).getByRole("textbox", { name: "Status" })).toHaveValue("Lunch");
    expect(within(dialog).getByRole("button", { name: "Clear after" })).toHaveTextContent(
      "Choose date and time",
    );
    await userEvent.click(within(dialog).getByRole("button", { name: "Clear status" }));
    expect(harness.patches()).toEqual([{ status: null }]);
    expect(await screen.findByText("Status cleared")).toBeInTheDocument();
  });

  it("opens fresh when the status has already ended", async () => {
    const dialog = await openDialog({
      status: { emoji: "🍜", text: "Lunch", expiresAt: new Date(2025, 2, 5, 9, 0).toISOString() },
    });
    expect(within(dialog).getByRole("textbox", { name: "Status" })).toHaveValue("");
    expect(within(dialog).queryByRole("button", { name: "Clear status" })).toBeNull();
    expect(within(dialog).getByRole("list", { name: "Suggestions" })).toBeInTheDocument();
  });

  it("blocks saving once the chosen time has passed", async () => {
    const dialog = await openDialog({
      status: { text: "Lunch", expiresAt: new Date(2025, 2, 5, 10, 10).toISOString() },
    });
    expect(within(dialog).queryByText("Pick a time that hasn't passed yet.")).toBeNull();
    vi.setSystemTime(new Date(2025, 2, 5, 10, 20));
    await userEvent.type(within(dialog).getByRole("textbox", { name: "Status" }), "!");
    expect(within(dialog).getByText("Pick a time that hasn't passed yet.")).toBeInTheDocument();
    expect(within(dialog).getByRole("button", { name: "Save" })).toBeDisabled();
    expect(harness.patches()).toEqual([]);
  });

  it("proposes an hour from now, up to the quarter, for a custom time", async () => {
    vi.setSystemTime(new Date(2025, 2, 5, 10, 7));
    const dialog = await openDialog();
    await userEvent.type(within(dialog).getByRole("textbox", { name: "Status" }), "Focus");
    await userEvent.click(within(dialog).getByRole("button", { name: "Clear after" }));
    await userEvent.click(screen.getByRole("option", { name: "Choose date and time" }));
    await userEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(harness.patches()).toEqual([
      {
        status: {
          emoji: "",
          text: "Focus",
          expiresAt: new Date(2025, 2, 5, 11, 15).toISOString(),
        },
      },
    ]);
  });

  it("keeps the dialog open with the server's refusal", async () => {
    const dialog = await openDialog();
    harness.fetch.routes["PATCH /api/me"] = { status: 400, json: { error: "Too long." } };
    await userEvent.type(within(dialog).getByRole("textbox", { name: "Status" }), "Out");
    await userEvent.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(await screen.findByText("Too long.")).toBeInTheDocument();
    expect(dialog).toBeInTheDocument();
    expect(within(dialog).getByRole("button", { name: "Save" })).toBeEnabled();
  });
});

describe("the status row", () => {
  it.each([
    [undefined, "What's your status?", "Teammates see it next to your name.", ["Set a status"]],
    [
      { emoji: "🌴", text: "On vacation", expiresAt: null },
      "On vacation",
      "Until you clear it",
      ["Edit", "Clear"],
    ],
    [
      { emoji: "🚌", text: "", expiresAt: new Date(2025, 2, 6, 9, 0).toISOString() },
      "Status set",
      "Until tomorrow, 9:00 AM",
      ["Edit", "Clear"],
    ],
  ])("%j", async (status, title, detail, buttons) => {
    harness = peopleHarness({ viewer: { status } });
    const { container } = render(<StatusRow />, { wrapper: harness.Wrapper });
    await act(async () => {});
    const row = container.querySelector(".pm-status-row") as HTMLElement;
    expect(within(row).getByText(title)).toBeInTheDocument();
    expect(within(row).getByText(detail)).toBeInTheDocument();
    expect(
      within(row)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(buttons);
  });
});
