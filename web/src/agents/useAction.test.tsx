import { act, renderHook, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { ApiError } from "../lib/api/errors";
import { ToastProvider } from "../ui";
import { useAction } from "./useAction";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const mount = () =>
  renderHook(() => useAction(), {
    wrapper: ({ children }: { children: ReactNode }) => <ToastProvider>{children}</ToastProvider>,
  });

describe("useAction", () => {
  it("names the action in flight, then toasts what it was told and gives the answer", async () => {
    const { result } = mount();
    const answer = deferred<{ id: string }>();
    let sent: Promise<{ id: string } | undefined>;
    act(() => {
      sent = result.current.run("approve", () => answer.promise, "Approved");
    });
    expect(result.current.busy).toBe("approve");
    await act(async () => answer.resolve({ id: "r1" }));
    expect(await sent!).toEqual({ id: "r1" });
    expect(result.current.busy).toBeNull();
    expect(screen.getByRole("status")).toHaveTextContent("Approved");
  });

  it("words the toast from the answer, and shows none when that gives nothing", async () => {
    const { result } = mount();
    await act(() =>
      result.current.run(
        "post",
        async () => ({ label: "#design" }),
        (a) => `Posted in ${a.label}`,
      ),
    );
    expect(screen.getByRole("status")).toHaveTextContent("Posted in #design");
    await act(() =>
      result.current.run(
        "again",
        async () => 1,
        () => undefined,
      ),
    );
    expect(screen.getByRole("status")).toHaveTextContent("Posted in #design");
  });

  it("toasts the server's refusal as a danger and leaves nothing in flight", async () => {
    const { result } = mount();
    let answer: unknown = "unset";
    await act(async () => {
      answer = await result.current.run(
        "decline",
        () => Promise.reject(new ApiError("Only Mira can decide this.", 403)),
        "Declined",
      );
    });
    expect(answer).toBeUndefined();
    expect(result.current.busy).toBeNull();
    expect(screen.getByRole("alert")).toHaveTextContent("Only Mira can decide this.");
  });

  it("keeps naming a later action while an earlier one ends", async () => {
    const { result } = mount();
    const first = deferred<void>();
    const second = deferred<void>();
    act(() => {
      void result.current.run("allow", () => first.promise);
    });
    act(() => {
      void result.current.run("deny", () => second.promise);
    });
    await act(async () => first.resolve());
    expect(result.current.busy).toBe("deny");
    await act(async () => second.resolve());
    expect(result.current.busy).toBeNull();
  });

  it("does nothing when the card has no such request to send", async () => {
    const { result } = mount();
    let answer: unknown = "unset";
    await act(async () => {
      answer = await result.current.run("retry", undefined, "Trying again");
    });
    expect(answer).toBeUndefined();
    expect(result.current.busy).toBeNull();
    expect(screen.queryByRole("status")).toBeNull();
  });
});
