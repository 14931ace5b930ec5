// @vitest-environment node
import {
  closeForm,
  dropRoom,
  handleActionResult,
  openWaitingForm,
  readActionResult,
  readRelay,
  relayQueue,
  resetRelayQueueForTests,
  type RelayOrigin,
  type Toast,
} from "./queue";

const origin = (messageId: string, roomId = "r-1", relay = "Tracker"): RelayOrigin => ({
  viewerId: "m-me",
  messageId,
  roomId,
  relay: { id: `b-${relay}`, name: relay },
});

const form = (title: string) => ({ open: { title, callback_id: title.toLowerCase() } });

let toast: ReturnType<typeof vi.fn<Toast>>;
beforeEach(() => {
  resetRelayQueueForTests();
  toast = vi.fn<Toast>();
});

describe("forms", () => {
  it("opens a clicked form at once when none is open", () => {
    handleActionResult(form("Issue"), origin("msg-1"), "click", toast);
    expect(relayQueue().form).toMatchObject({
      messageId: "msg-1",
      dialog: { title: "Issue" },
      errors: {},
      busy: false,
    });
    expect(relayQueue().waiting).toEqual([]);
    expect(toast).not.toHaveBeenCalled();
  });

  it("keeps a second form waiting, with a toast that opens it and puts the first back", () => {
    handleActionResult(form("Issue"), origin("msg-1"), "click", toast);
    handleActionResult(form("Page"), origin("msg-2", "r-1", "Pager"), "click", toast);
    expect(relayQueue().form?.dialog.title).toBe("Issue");
    expect(relayQueue().waiting.map((w) => w.dialog.title)).toEqual(["Page"]);
    expect(toast).toHaveBeenCalledWith("Pager has a form for you.", {
      action: "Open",
      onAction: expect.any(Function),
    });

    const [, options] = toast.mock.calls[0]!;
    options?.onAction?.();
    expect(relayQueue().form?.dialog.title).toBe("Page");
    expect(relayQueue().waiting.map((w) => w.dialog.title)).toEqual(["Issue"]);
  });

  it("never opens a later answer by itself", () => {
    handleActionResult(form("Issue"), origin("msg-1"), "later", toast);
    expect(relayQueue().form).toBeNull();
    expect(relayQueue().waiting).toHaveLength(1);
    expect(toast).toHaveBeenCalledWith("Tracker has a form for you.", expect.anything());
    openWaitingForm(relayQueue().waiting[0]!.key);
    expect(relayQueue().form?.dialog.title).toBe("Issue");
    expect(relayQueue().waiting).toEqual([]);
  });

  it("puts field errors into the open form of the same message and relay only", () => {
    handleActionResult(form("Issue"), origin("msg-1"), "click", toast);
    handleActionResult({ errors: { title: "Give it a title." } }, origin("msg-2"), "later", toast);
    expect(relayQueue().form?.errors).toEqual({});
    handleActionResult({ errors: { title: "Give it a title." } }, origin("msg-1"), "click", toast);
    expect(relayQueue().form?.errors).toEqual({ title: "Give it a title." });
  });
});

describe("what else a relay answers", () => {
  it("shows errors and toasts, and queues private answers for the message", () => {
    handleActionResult(
      { error: "Tracker is down.", toast: "Tried anyway.", private: { text: "Filed as #12" } },
      origin("msg-1"),
      "click",
      toast,
    );
    expect(toast.mock.calls).toEqual([["Tracker is down.", { tone: "danger" }], ["Tried anyway."]]);
    expect(relayQueue().answers).toMatchObject([
      { messageId: "msg-1", viewerId: "m-me", answer: { text: "Filed as #12" } },
    ]);
  });

  it.each([
    ["nothing", {}],
    ["no object at all", null],
    ["only empty fields", { error: "", toast: "", private: {}, errors: {} }],
  ])("says the message was sent for %s", (_name, result) => {
    handleActionResult(result, origin("msg-1"), "click", toast);
    expect(toast).toHaveBeenCalledWith("Sent to Tracker.");
    expect(relayQueue()).toMatchObject({ answers: [], waiting: [], form: null });
  });
});

it("drops the answers and waiting forms of the room the user left, and nothing else", () => {
  handleActionResult(form("Issue"), origin("msg-1", "r-1"), "click", toast);
  handleActionResult({ private: { text: "one" } }, origin("msg-1", "r-1"), "later", toast);
  handleActionResult(form("Page"), origin("msg-2", "r-1"), "later", toast);
  handleActionResult({ private: { text: "two" } }, origin("msg-3", "r-2"), "later", toast);
  handleActionResult(form("Other"), origin("msg-3", "r-2"), "later", toast);
  dropRoom("r-1");
  const { answers, waiting, form: open } = relayQueue();
  expect(answers.map((a) => a.answer.text)).toEqual(["two"]);
  expect(waiting.map((w) => w.dialog.title)).toEqual(["Other"]);
  expect(open?.dialog.title).toBe("Issue");
  closeForm(open!.key);
  expect(relayQueue().form).toBeNull();
});

describe("reading what came over the wire", () => {
  it("keeps only fields of the right shape", () => {
    expect(
      readActionResult({
        error: 7,
        toast: "Done",
        private: { text: 3, blocks: ["x", { type: "section" }] },
        open: "a form",
        errors: { title: "Needed", size: 12 },
      }),
    ).toEqual({
      toast: "Done",
      private: { blocks: [{ type: "section" }] },
      errors: { title: "Needed" },
    });
  });

  it.each([
    [
      { id: "b-1", name: "Tracker" },
      { id: "b-1", name: "Tracker" },
    ],
    [{ id: "b-1" }, { id: "b-1", name: "b-1" }],
    ["b-1", { id: "b-1", name: "b-1" }],
    [{ name: "Tracker" }, null],
    [null, null],
  ])("reads the relay %j", (value, expected) => {
    expect(readRelay(value)).toEqual(expected);
  });
});
