import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { ClipboardProvider, ToastProvider } from "../ui";
import { AddComputerFlow, markSecrets } from "./AddComputerFlow";

const TOKEN = "pc_abcdefghijklmnopqrstuv";

describe("markSecrets", () => {
  it("marks every token and the setup-token placeholder", () => {
    expect(markSecrets([`a ${TOKEN} b ${TOKEN}`, "X=<from claude setup-token>"], TOKEN)).toEqual([
      `a [[${TOKEN}]] b [[${TOKEN}]]`,
      "X=[[<from claude setup-token>]]",
    ]);
  });
});

describe("AddComputerFlow", () => {
  it("creates a token and shows its commands once, storing nothing", async () => {
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const create = vi.fn(async () => ({
      gateway: { id: "g1", name: "Build box" },
      token: TOKEN,
      commands: [`npx pellmora-gateway connect --token ${TOKEN}`],
    }));
    render(
      <ToastProvider>
        <ClipboardProvider copy={async () => true}>
          <AddComputerFlow
            server={false}
            defaultName=""
            online={() => false}
            create={create}
            onClose={() => {}}
          />
        </ClipboardProvider>
      </ToastProvider>,
    );
    await userEvent.type(screen.getByLabelText("Computer name"), "Build box");
    await userEvent.click(screen.getByRole("button", { name: "Create token" }));
    expect(create).toHaveBeenCalledWith("Build box", "computer");
    expect(await screen.findByText(/This token is shown only once/)).toBeTruthy();
    expect(screen.getByText(/Waiting for Build box to connect/)).toBeTruthy();
    expect(setItem.mock.calls.some((call) => call.join(" ").includes(TOKEN))).toBe(false);
    expect(window.location.href).not.toContain(TOKEN);
  });
});
