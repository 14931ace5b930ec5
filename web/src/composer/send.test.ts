// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { ApiError } from "../lib/api/errors";
import {
  mentionsRoom,
  roomConfirmCount,
  roomConfirmText,
  sendOutgoing,
  type Outgoing,
} from "./send";

describe("@room word rule", () => {
  it.each([
    ["@room please read", false, true],
    ["@here please read", true, true],
    ["@here please read", false, false],
    ["Hey @Everyone!", true, true],
    ["(@channel)", true, true],
    ["@all, @all", true, true],
    ["mail@here.com", true, false],
    ["@@here", true, false],
    ["see /@here and .@room", true, false],
    ["a+@here or x-@room", true, false],
    ["@here_now or @here-ish or @roomy", true, false],
    ["`@here` in code", true, false],
    ["``a ` @here`` in a longer span", true, false],
    ["```\n@here\n```", true, false],
    ["~~~js\n@room\n~~~\nafter", true, false],
    ["````\n```\n@room\n````", true, false],
    ["```\nfenced\n```\nthen @room", true, true],
    ["\\`@here\\` is escaped, not code", true, true],
    ["`unclosed @here", true, true],
    ["@heres", true, false],
  ])("%j (aliases %s) → %s", (text, aliases, expected) => {
    expect(mentionsRoom(text, aliases)).toBe(expected);
  });

  it("asks only above 20 people and with the allowance", () => {
    expect(roomConfirmCount("@here", { people: 25, aliases: true })).toBe(25);
    expect(roomConfirmCount("@here", { people: 20, aliases: true })).toBeNull();
    expect(roomConfirmCount("@here", null)).toBeNull();
    expect(roomConfirmText(25)).toBe("This notifies 25 people. Send?");
    expect(roomConfirmText(1)).toBe("This notifies 1 person. Send?");
  });

  it("is not fooled by handles that look like patterns", () => {
    expect(mentionsRoom("@(room|.*)", true)).toBe(false);
  });
});

const outgoing = (fields: Partial<Outgoing>): Outgoing => ({
  text: "",
  files: [],
  existingIds: [],
  removedPreviews: [],
  ...fields,
});

describe("sending", () => {
  it("asks about @room first and sends once answered", async () => {
    const onSend = vi.fn(async () => true);
    const hosts = { onSend, roomMention: { people: 25, aliases: true } };
    const out = outgoing({ text: "@here lunch" });
    expect(await sendOutgoing(out, hosts)).toEqual({ kind: "confirm-room", people: 25 });
    expect(onSend).not.toHaveBeenCalled();
    expect(await sendOutgoing(out, hosts, { roomConfirmed: true })).toEqual({ kind: "sent" });
    expect(onSend).toHaveBeenCalledWith("@here lunch");
  });

  it("turns a 409 on existing files into the wider-sharing question, then resends with confirmWider", async () => {
    const onSendFiles = vi
      .fn()
      .mockRejectedValueOnce(new ApiError("Two people in #design can't see plan.pdf yet.", 409))
      .mockResolvedValueOnce(undefined);
    const out = outgoing({ text: "the plan", existingIds: ["f1"] });
    const first = await sendOutgoing(out, { onSendFiles });
    expect(first).toEqual({
      kind: "confirm-wider",
      message: "Two people in #design can't see plan.pdf yet.",
    });
    expect(onSendFiles.mock.calls[0]![3]).toEqual({ fileIds: ["f1"], confirmWider: false });
    expect(await sendOutgoing(out, { onSendFiles }, { confirmWider: true })).toEqual({
      kind: "sent",
    });
    expect(onSendFiles.mock.calls[1]![1]).toBe("the plan");
    expect(onSendFiles.mock.calls[1]![3]).toEqual({ fileIds: ["f1"], confirmWider: true });
  });

  it.each([
    [
      "a 409 without existing files",
      new ApiError("Conflict here", 409),
      [] as string[],
      "Conflict here",
    ],
    ["a server error", new ApiError("The room is archived.", 403), ["f1"], "The room is archived."],
    ["a thrown error", new Error("Network is down"), [], "Network is down"],
  ])("shows %s in the error line", async (_, error, existingIds, message) => {
    const onSendFiles = vi.fn().mockRejectedValue(error);
    const file = new File(["x"], "a.txt");
    const out = outgoing({ text: "t", files: existingIds.length ? [] : [file], existingIds });
    expect(await sendOutgoing(out, { onSendFiles })).toEqual({ kind: "error", message });
  });

  it("keeps everything when the host answers false, and does nothing when empty", async () => {
    expect(await sendOutgoing(outgoing({ text: "hi" }), { onSend: () => false })).toEqual({
      kind: "kept",
    });
    const onSend = vi.fn();
    expect(await sendOutgoing(outgoing({}), { onSend })).toEqual({ kind: "nothing" });
    expect(onSend).not.toHaveBeenCalled();
  });

  it("sends new files with a progress callback and no existing option", async () => {
    const onSendFiles = vi.fn(async () => true);
    const onProgress = vi.fn();
    const file = new File(["x"], "a.txt");
    await sendOutgoing(outgoing({ files: [file] }), { onSendFiles }, { onProgress });
    expect(onSendFiles).toHaveBeenCalledWith([file], "", onProgress, null);
  });

  it("wraps removed previews' addresses so they don't preview again", async () => {
    const onSend = vi.fn(async () => true);
    await sendOutgoing(
      outgoing({ text: "see https://a.example/x", removedPreviews: ["https://a.example/x"] }),
      { onSend },
    );
    expect(onSend).toHaveBeenCalledWith("see <https://a.example/x>");
  });
});
