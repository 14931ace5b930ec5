import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { VoiceCallProvider, useVoiceCalls, type VoiceCallValue } from "./VoiceCallProvider";

afterEach(cleanup);

function mount(loadStatus?: () => Promise<{ available: boolean; maxSeconds: number | null }>) {
  const seen: { value: VoiceCallValue | null } = { value: null };
  function Probe() {
    seen.value = useVoiceCalls();
    return null;
  }
  render(
    <VoiceCallProvider loadStatus={loadStatus}>
      <Probe />
    </VoiceCallProvider>,
  );
  return () => {
    if (!seen.value) throw new Error("Not mounted");
    return seen.value;
  };
}

describe("VoiceCallProvider", () => {
  it("reads the status at mount and again on refresh, keeping the last on a failure", async () => {
    const load = vi
      .fn()
      .mockResolvedValueOnce({ available: true, maxSeconds: 600 })
      .mockRejectedValueOnce(new Error("offline"));
    const voice = mount(load);
    await act(async () => {});
    expect(voice().status).toEqual({ available: true, maxSeconds: 600 });
    await act(async () => voice().refreshStatus());
    expect(load).toHaveBeenCalledTimes(2);
    expect(voice().status).toEqual({ available: true, maxSeconds: 600 });
    expect(voice().view).toBeNull();
  });

  it("holds the huddle's hook until its removal", () => {
    const voice = mount();
    const hook = vi.fn(() => true);
    const remove = voice().registerHuddleHook(hook);
    expect(voice().leaveHuddle()).toBe(true);
    remove();
    expect(voice().leaveHuddle()).toBe(false);
    expect(hook).toHaveBeenCalledTimes(1);
  });
});
