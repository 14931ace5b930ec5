import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  selectEvent,
  selectedEvent,
  subscribeSelectedEvent,
  toggleSelectedEvent,
  useSelectedEvent,
} from "./selection";

const a = { roomId: "r1", messageId: "m1" };
const b = { roomId: "r1", messageId: "m2" };

afterEach(() => selectEvent(null));

describe("selected card", () => {
  it("toggling the selected card clears it; toggling another replaces it", () => {
    toggleSelectedEvent(a);
    expect(selectedEvent()).toEqual(a);
    toggleSelectedEvent(b);
    expect(selectedEvent()).toEqual(b);
    toggleSelectedEvent({ ...b });
    expect(selectedEvent()).toBeNull();
  });

  it("tells listeners only about real changes, and stops after unsubscribing", () => {
    const fn = vi.fn();
    const stop = subscribeSelectedEvent(fn);
    selectEvent(a);
    selectEvent({ ...a });
    selectEvent(null);
    selectEvent(null);
    expect(fn).toHaveBeenCalledTimes(2);
    stop();
    selectEvent(b);
    expect(fn).toHaveBeenCalledTimes(2);
  });

  it("keeps its own copy of the value", () => {
    const sel = { roomId: "r2", messageId: "m9" };
    selectEvent(sel);
    sel.messageId = "other";
    expect(selectedEvent()).toEqual({ roomId: "r2", messageId: "m9" });
  });

  it("re-renders readers when it changes", () => {
    const { result } = renderHook(() => useSelectedEvent());
    expect(result.current).toBeNull();
    act(() => toggleSelectedEvent(a));
    expect(result.current).toEqual(a);
    act(() => toggleSelectedEvent(a));
    expect(result.current).toBeNull();
  });
});
