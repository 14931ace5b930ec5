// @vitest-environment node
import { pinEntries } from "./loading";
import { message } from "./testing";

describe("pin lists", () => {
  it("keeps entries with a message id and a message, and leaves anything else out", () => {
    const m = message({ id: "m-1", roomId: "r-1" });
    expect(
      pinEntries([
        { messageId: "m-1", message: m, pinnedBy: "m-me", pinnedAt: "2025-01-01T12:00:00Z" },
        { messageId: "m-2", message: m },
        // A bare message (no entry around it), null and a missing message are dropped.
        m,
        null,
        { messageId: "m-3" },
      ]),
    ).toEqual([
      { messageId: "m-1", message: m, pinnedBy: "m-me", pinnedAt: "2025-01-01T12:00:00Z" },
      { messageId: "m-2", message: m, pinnedBy: null, pinnedAt: null },
    ]);
    expect(pinEntries({ error: "no" })).toEqual([]);
  });
});
