import { act, render } from "@testing-library/react";
import { pendingChatImport, requestChatImport, usePendingImport } from "./pending";

function ChatView({ chatId, enabled, open }: { chatId: string; enabled: boolean; open(): void }) {
  usePendingImport(chatId, enabled, open);
  return null;
}

afterEach(() => {
  // Leave no request behind for the next test.
  render(<ChatView chatId={pendingChatImport() ?? ""} enabled open={() => {}} />).unmount();
});

describe("the pending import request", () => {
  it("is taken once by a chat view shown later for that chat", () => {
    requestChatImport("c-1");
    const other = vi.fn();
    const open = vi.fn();
    render(<ChatView chatId="c-2" enabled open={other} />);
    expect(other).not.toHaveBeenCalled();
    const view = render(<ChatView chatId="c-1" enabled open={open} />);
    expect(open).toHaveBeenCalledTimes(1);
    expect(pendingChatImport()).toBeNull();

    view.rerender(<ChatView chatId="c-1" enabled open={open} />);
    expect(open).toHaveBeenCalledTimes(1);
  });

  it("reaches a chat view already shown, each time it is asked", () => {
    const open = vi.fn();
    render(<ChatView chatId="c-1" enabled open={open} />);
    act(() => requestChatImport("c-1"));
    act(() => requestChatImport("c-1"));
    expect(open).toHaveBeenCalledTimes(2);
  });

  it("waits while the view can't import, and is taken once it can", () => {
    const open = vi.fn();
    const view = render(<ChatView chatId="c-1" enabled={false} open={open} />);
    act(() => requestChatImport("c-1"));
    expect(open).not.toHaveBeenCalled();
    expect(pendingChatImport()).toBe("c-1");
    view.rerender(<ChatView chatId="c-1" enabled open={open} />);
    expect(open).toHaveBeenCalledTimes(1);
  });

  it("calls the latest open and stops listening once the view goes", () => {
    const first = vi.fn();
    const latest = vi.fn();
    const view = render(<ChatView chatId="c-1" enabled open={first} />);
    view.rerender(<ChatView chatId="c-1" enabled open={latest} />);
    act(() => requestChatImport("c-1"));
    expect(latest).toHaveBeenCalledTimes(1);
    expect(first).not.toHaveBeenCalled();

    view.unmount();
    requestChatImport("c-1");
    expect(latest).toHaveBeenCalledTimes(1);
    expect(pendingChatImport()).toBe("c-1");
  });
});
