import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { UserStatus } from "../lib/api/types";
import { member } from "../lib/live/testing";
import { settingsHarness, type Harness } from "../settings/harness";
import { onBus } from "./bus";
import { UserMenu } from "./UserMenu";

let harness: Harness;
afterEach(() => harness?.fetch.restore());

async function openMenu(status: UserStatus | null, role?: string) {
  harness = settingsHarness();
  const viewer = member({ id: "m-me", handle: "nelka", displayName: "Nelka Dev", status, role });
  harness.fetch.routes["GET /api/members"] = { json: [viewer] };
  render(<UserMenu rail={false} />, { wrapper: harness.Wrapper });
  await act(async () => {});
  await userEvent.click(screen.getByRole("button", { name: /Nelka Dev/ }));
}

describe("the user menu's own line", () => {
  it.each([
    ["owner", "Owner"],
    ["member", "Member"],
    [undefined, "Member"],
  ])("names the role %s as Settings does: %s", async (role, label) => {
    await openMenu(null, role);
    expect(screen.getByText(`nelka@example.com · ${label}`)).toBeInTheDocument();
  });
});

describe("the user menu's status item", () => {
  it("opens the status dialog", async () => {
    await openMenu(null);
    const asked = vi.fn();
    const stop = onBus("pellmora:set-status", asked);
    await userEvent.click(screen.getByRole("menuitem", { name: "Set a status" }));
    stop();
    expect(asked).toHaveBeenCalledOnce();
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it.each([
    ["an active status", new Date(Date.now() + 3_600_000).toISOString(), "Lunch"],
    ["an expired status as none", new Date(Date.now() - 60_000).toISOString(), "Set a status"],
  ])("shows %s", async (_, expiresAt, label) => {
    await openMenu({ emoji: "🍜", text: "Lunch", expiresAt });
    expect(screen.getByRole("menuitem", { name: new RegExp(label) })).toBeEnabled();
  });
});
