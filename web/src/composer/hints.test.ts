// @vitest-environment node
import { describe, expect, it } from "vitest";
import { composerHints, SEND_AND_START } from "./hints";
import type { MentionMember } from "./types";

const members: MentionMember[] = [
  { id: "h1", name: "Tomás Ruiz", handle: "tomas", kind: "human" },
  { id: "a1", name: "Scout", handle: "scout", kind: "agent" },
  { id: "a2", name: "Quill", handle: "quill", kind: "agent" },
];
const shared = { name: "Scout", handle: "scout" };
const notShared = { name: "Scout", handle: "scout", note: "it isn't shared with you" };

describe("hints beside the send button", () => {
  it.each([
    {
      case: "answering agent, nobody mentioned",
      text: "hello",
      answering: shared,
      hint: "@scout answers here",
      title: "@scout answers here. Mention someone to send it to them instead",
      label: SEND_AND_START,
    },
    {
      case: "answering agent with an empty box",
      text: "",
      answering: shared,
      hint: "@scout answers here",
      label: "Send",
    },
    {
      case: "answering agent not shared with the user",
      text: "hello",
      answering: notShared,
      hint: "@scout answers here · it isn't shared with you",
      title: "@scout answers here, but it isn't shared with you: mention another agent",
      label: "Send",
    },
    {
      case: "a person mentioned instead of the answering agent",
      text: "@tomas look",
      answering: shared,
      hint: null,
      label: "Send",
    },
    {
      case: "agents typed as mentions",
      text: "@scout and @quill, please",
      hint: "Scout & Quill will start",
      label: SEND_AND_START,
    },
    {
      case: "an agent mentioned in place of the answering one",
      text: "ask @quill",
      answering: shared,
      hint: "Quill will start",
      label: SEND_AND_START,
    },
    {
      case: "a command naming an agent runs instead of waking it",
      text: "/invite @scout",
      answering: shared,
      hint: null,
      label: "Send",
    },
    {
      case: "a slash kept as text still wakes it",
      text: "//invite @scout",
      hint: "Scout will start",
      label: SEND_AND_START,
    },
    {
      case: "a mention in capitals",
      text: "thanks @Scout!",
      hint: "Scout will start",
      label: SEND_AND_START,
    },
    {
      case: "an address, not a mention",
      text: "mail me at me@scout",
      hint: null,
      label: "Send",
    },
    {
      case: "a longer handle, not this one",
      text: "@scout-dev hi",
      hint: null,
      label: "Send",
    },
    {
      case: "the woken agent of an agent chat wins over mentions",
      text: "ask @quill",
      wakes: "Scout",
      answering: shared,
      hint: "Scout will start",
      label: SEND_AND_START,
    },
    {
      case: "edit mode never says it starts an agent",
      text: "@scout again",
      editing: true,
      hint: "Scout will start",
      label: "Save",
    },
  ])("$case", ({ text, answering, wakes, editing, hint, title, label }) => {
    const out = composerHints({
      text,
      members,
      answeringAgent: answering ?? null,
      wakesName: wakes ?? null,
      editing: editing ?? false,
    });
    expect(out.hint?.text ?? null).toBe(hint);
    if (title) expect(out.hint?.title).toBe(title);
    expect(out.sendLabel).toBe(label);
  });
});
