import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { settingsHarness, type Harness } from "../../settings/harness";
import { ProfileDialog } from "./ProfileDialog";

let harness: Harness;
afterEach(() => harness.fetch.restore());

const WORKSPACE = { id: "w-1", name: "Atlas", description: "Ships things." };

async function show() {
  harness = settingsHarness();
  const onClose = vi.fn();
  render(<ProfileDialog workspace={WORKSPACE} onClose={onClose} />, { wrapper: harness.Wrapper });
  const name = await screen.findByRole("textbox", { name: "Name" });
  return { onClose, name, about: screen.getByRole("textbox", { name: "What it's for" }) };
}

const patches = () => harness.fetch.requests.filter((r) => r.method === "PATCH");

describe("workspace profile form", () => {
  it("closes without a request when only spaces changed", async () => {
    const { onClose, name } = await show();
    await userEvent.type(name, "  ");
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(onClose).toHaveBeenCalled();
    expect(patches()).toEqual([]);
  });

  it("sends trimmed values and keeps the form open when the server refuses", async () => {
    const { onClose, name, about } = await show();
    expect(
      screen.getByText("13/280 · One or two lines. People see it when you invite them."),
    ).toBeTruthy();
    harness.fetch.routes["PATCH /api/workspace"] = {
      status: 400,
      json: { error: "A workspace name is at most 80 characters." },
    };
    await userEvent.clear(name);
    await userEvent.type(name, " Atlas Labs ");
    await userEvent.clear(about);
    await userEvent.click(screen.getByRole("button", { name: "Save" }));
    expect(await screen.findByText("A workspace name is at most 80 characters.")).toBeTruthy();
    expect(patches().map((r) => r.body)).toEqual([{ name: "Atlas Labs", description: "" }]);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("needs a name", async () => {
    const { name } = await show();
    await userEvent.clear(name);
    expect(screen.getByText("Enter a name")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(true);
  });
});
