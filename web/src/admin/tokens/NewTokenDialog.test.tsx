import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { ClipboardProvider, ToastProvider } from "../../ui";
import type { MadeToken, NewToken, TokensClient } from "./client";
import { NewTokenDialog, type NewTokenDialogProps } from "./NewTokenDialog";

const SECRET = "pat_s3cret-value-for-the-test-only";
// The tests run in America/New_York.
const NOW = new Date(2026, 1, 20, 14, 30);

function mount(props: Partial<NewTokenDialogProps> = {}) {
  const sent: NewToken[] = [];
  const copied: string[] = [];
  const onClose = vi.fn();
  const client = {
    create: async (body: NewToken): Promise<MadeToken> => {
      sent.push(body);
      return {
        secret: SECRET,
        token: {
          id: "t1",
          ...body,
          hint: SECRET.slice(-4),
          state: "active",
          createdAt: NOW.toISOString(),
          lastUsedAt: null,
          revokedAt: null,
          revokedBy: null,
          memberId: "m1",
        },
      };
    },
  } as unknown as TokensClient;
  render(
    <ToastProvider>
      <ClipboardProvider
        copy={async (text) => {
          copied.push(text);
          return true;
        }}
      >
        <NewTokenDialog
          client={client}
          server="https://chat.example.com"
          system="linux"
          onMade={() => {}}
          onClose={onClose}
          now={() => NOW}
          {...props}
        />
      </ClipboardProvider>
    </ToastProvider>,
  );
  return { sent, copied, onClose };
}

const make = () => screen.getByRole("button", { name: "Make token" });

describe("New API token", () => {
  it("needs a name, and an area unless every area", () => {
    mount();
    expect(make()).toBeDisabled();
    fireEvent.change(screen.getByPlaceholderText("Laptop CLI, deploy script…"), {
      target: { value: "  CLI " },
    });
    expect(make()).toBeEnabled();
    fireEvent.click(screen.getByRole("switch", { name: "Every area" }));
    expect(screen.getByRole("button", { name: "Rooms" })).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(screen.getByRole("button", { name: "Rooms" }));
    fireEvent.click(screen.getByRole("button", { name: "Messages" }));
    expect(make()).toBeDisabled();
  });

  it("sends every area as none, and “Until…” as 23:59 on the day 60 days ahead", async () => {
    const { sent } = mount();
    fireEvent.change(screen.getByPlaceholderText("Laptop CLI, deploy script…"), {
      target: { value: "  CLI " },
    });
    fireEvent.click(screen.getByRole("button", { name: "Until…" }));
    fireEvent.click(make());
    await screen.findByRole("dialog", { name: "Copy your token" });
    expect(sent).toEqual([
      {
        name: "CLI",
        access: "write",
        areas: [],
        expiresAt: new Date(2026, 3, 21, 23, 59).toISOString(),
      },
    ]);
  });

  it("starts from a preset", async () => {
    const { sent } = mount({
      preset: { name: "Codex on box", areas: ["rooms", "agents"], expiry: "never" },
    });
    expect(
      screen.getByText("A token that never expires works until someone revokes it."),
    ).toBeTruthy();
    fireEvent.click(make());
    await screen.findByRole("dialog", { name: "Copy your token" });
    expect(sent[0]).toMatchObject({
      name: "Codex on box",
      areas: ["rooms", "agents"],
      expiresAt: null,
    });
  });

  it("shows the secret once, keeps it out of storage and the terminal, and only “Done” closes", async () => {
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const { copied, onClose } = mount({ preset: { name: "CLI" } });
    fireEvent.click(make());
    const dialog = await screen.findByRole("dialog", { name: "Copy your token" });
    expect(dialog.textContent).toContain("“CLI” is ready: read and write · all areas.");
    expect(screen.getByText(SECRET)).toBeTruthy();
    expect(dialog.querySelector(".pm-terminal")!.textContent).not.toContain(SECRET);

    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.pointerDown(dialog.parentElement!);
    expect(onClose).not.toHaveBeenCalled();

    const secretRow = within(dialog.querySelector<HTMLElement>(".pm-secret-value")!);
    fireEvent.click(secretRow.getByRole("button", { name: "Copy" }));
    await waitFor(() => expect(copied).toEqual([SECRET]));
    await secretRow.findByRole("button", { name: "Copied" });

    fireEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(setItem.mock.calls.flat().join(" ")).not.toContain(SECRET);
    setItem.mockRestore();
  });
});
