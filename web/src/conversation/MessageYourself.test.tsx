import { act, fireEvent, render, screen } from "@testing-library/react";
import { ToastProvider } from "../ui";
import { onBus } from "../shell/bus";
import { MessageYourself } from "./MessageYourself";

describe("Message yourself", () => {
  const open = (send: (text: string) => Promise<string>, onClose = vi.fn()) => {
    render(
      <ToastProvider>
        <MessageYourself mac={false} send={send} onClose={onClose} />
      </ToastProvider>,
    );
    return screen.getByPlaceholderText("A link, a to-do, something to come back to…");
  };

  it("sends the trimmed text with Enter, and offers to open the notes", async () => {
    const send = vi.fn(async () => "n-1");
    const onClose = vi.fn();
    const field = open(send, onClose);
    expect(
      screen.getByText("Only you can see it · Enter sends · Ctrl ⇧ N anywhere"),
    ).toBeInTheDocument();
    fireEvent.change(field, { target: { value: "  call the bank\n" } });
    fireEvent.keyDown(field, { key: "Enter", shiftKey: true });
    expect(send).not.toHaveBeenCalled();
    await act(async () => {
      fireEvent.keyDown(field, { key: "Enter" });
    });
    expect(send).toHaveBeenCalledWith("call the bank");
    expect(onClose).toHaveBeenCalled();
    const opened: unknown[] = [];
    const stop = onBus("pellmora:open-conversation", (d) => opened.push(d));
    expect(screen.getByText("Sent to yourself")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Open" }));
    expect(opened).toEqual([{ id: "n-1" }]);
    stop();
  });

  it("leaves Enter to an input method that is composing, and an empty text unsent", () => {
    const send = vi.fn(async () => "n-1");
    const field = open(send);
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.change(field, { target: { value: "にほん" } });
    fireEvent.keyDown(field, { key: "Enter", keyCode: 229 });
    expect(send).not.toHaveBeenCalled();
  });

  it("keeps the text and shows the server's message when sending fails", async () => {
    const onClose = vi.fn();
    const field = open(async () => {
      throw new Error("Notes aren't available.");
    }, onClose);
    fireEvent.change(field, { target: { value: "keep me" } });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Send" }));
    });
    expect(screen.getByText("Notes aren't available.")).toBeInTheDocument();
    expect(field).toHaveValue("keep me");
    expect(onClose).not.toHaveBeenCalled();
  });
});
