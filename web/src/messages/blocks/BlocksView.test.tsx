import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { message } from "../../lib/live/testing";
import type { Block, MessageRecord } from "../types";
import { BlocksView, PrivateAnswerView } from "./index";
import { other, owner, renderInWorkspace } from "./testing";

afterEach(() => cleanup());

function rich(blocks: Block[], fields: Partial<MessageRecord> = {}): MessageRecord {
  return { ...message({ roomId: "r-1" }), id: "msg-rich", blocks, ...fields } as MessageRecord;
}

const ok = { json: {} };

describe("buttons", () => {
  it("are unavailable to those they aren't for, with the reason as the title", async () => {
    const m = rich([
      {
        type: "actions",
        elements: [
          { type: "button", action_id: "deploy", text: "Deploy", who: { owners: true } },
          { type: "button", action_id: "thanks", text: "Say thanks", once: true },
          { type: "button", action_id: "mine", text: "Mine", who: { people: ["m-me"] } },
        ],
      },
    ]);
    const withUse = { ...m, blockState: { b0: { used: { thanks: ["m-me"] } } } };
    await renderInWorkspace(<BlocksView message={withUse} />);
    const deploy = screen.getByRole("button", { name: "Deploy" });
    expect(deploy).toBeDisabled();
    expect(deploy).toHaveAttribute("title", "This isn't yours to answer");
    const thanks = screen.getByRole("button", { name: "Say thanks" });
    expect(thanks).toBeDisabled();
    expect(thanks).toHaveAttribute("title", "Already done");
    expect(screen.getByRole("button", { name: "Mine" })).toBeEnabled();
  });

  it("let an owner use an owners-only button", async () => {
    const m = rich([
      {
        type: "actions",
        elements: [{ type: "button", action_id: "deploy", text: "Deploy", who: { owners: true } }],
      },
    ]);
    await renderInWorkspace(<BlocksView message={m} />, { me: owner, members: [owner, other] });
    expect(screen.getByRole("button", { name: "Deploy" })).toBeEnabled();
  });

  it("send the values typed into the message's inputs as `state`", async () => {
    const m = rich([
      { type: "section", text: "Ready?", accessory: { type: "input", action_id: "why" } },
      {
        type: "actions",
        elements: [
          { type: "input", action_id: "note", placeholder: "A note" },
          {
            type: "menu",
            action_id: "env",
            initial: "prod",
            options: [{ text: "Prod", value: "prod" }],
          },
          { type: "button", action_id: "go", text: "Go", value: "yes" },
        ],
      },
    ]);
    const h = await renderInWorkspace(<BlocksView message={m} />, {
      routes: { "POST /api/messages/msg-rich/actions": ok },
    });
    fireEvent.change(screen.getByRole("textbox", { name: "A note" }), {
      target: { value: "after lunch" },
    });
    // Typing alone sends nothing.
    expect(h.sent("/actions")).toEqual([]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Go" })));
    const [body] = h.sent("/actions") as Record<string, unknown>[];
    expect(body).toMatchObject({
      blockId: "b1",
      actionId: "go",
      value: "yes",
      state: { note: { value: "after lunch" }, env: { value: "prod" } },
    });
    expect(body!.clickId).toMatch(/^[0-9a-z]{1,10}$/);
  });

  it("ask first when dangerous, and send only once confirmed", async () => {
    const m = rich([
      {
        type: "actions",
        elements: [{ type: "button", action_id: "drop", text: "Drop table", style: "danger" }],
      },
    ]);
    const h = await renderInWorkspace(<BlocksView message={m} />, {
      routes: { "POST /api/messages/msg-rich/actions": ok },
    });
    fireEvent.click(screen.getByRole("button", { name: "Drop table" }));
    let dialog = screen.getByRole("dialog", { name: "Drop table?" });
    expect(dialog).toHaveStyle({ width: "420px" });
    expect(within(dialog).getByText("Are you sure?")).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(h.sent("/actions")).toEqual([]);

    fireEvent.click(screen.getByRole("button", { name: "Drop table" }));
    dialog = screen.getByRole("dialog", { name: "Drop table?" });
    const confirm = within(dialog).getByRole("button", { name: "Drop table" });
    expect(confirm.className).toContain("pm-btn--danger");
    await act(async () => fireEvent.click(confirm));
    expect(h.sent("/actions")).toHaveLength(1);
  });

  it("use the confirm's own texts", async () => {
    const m = rich([
      {
        type: "actions",
        elements: [
          {
            type: "button",
            action_id: "x",
            text: "Archive",
            confirm: {
              title: "Archive the room?",
              text: "Nobody can post.",
              confirm: "Yes",
              deny: "No",
            },
          },
        ],
      },
    ]);
    await renderInWorkspace(<BlocksView message={m} />);
    fireEvent.click(screen.getByRole("button", { name: "Archive" }));
    const dialog = screen.getByRole("dialog", { name: "Archive the room?" });
    expect(within(dialog).getByText("Nobody can post.")).toBeInTheDocument();
    expect(within(dialog).getByRole("button", { name: "No" })).toBeInTheDocument();
    expect(within(dialog).getByRole("button", { name: "Yes" }).className).toContain("primary");
  });

  it("copy a command and say how to run it, without calling the server", async () => {
    const m = rich([
      {
        type: "actions",
        elements: [
          { type: "button", text: "Copy command", command: { name: "deploy", text: "web prod" } },
          { type: "button", text: "Copy id", copy: "abc-123" },
        ],
      },
    ]);
    const h = await renderInWorkspace(<BlocksView message={m} />);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy command" })));
    expect(
      screen.getByText("Copied /deploy web prod: paste it in the message box to run it"),
    ).toBeInTheDocument();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy id" })));
    expect(screen.getByText("Copied")).toBeInTheDocument();
    expect(h.copied).toEqual(["/deploy web prod", "abc-123"]);
    expect(h.sent("/actions")).toEqual([]);
  });

  it("show the server's message when an action fails, and can be pressed again", async () => {
    const m = rich([
      { type: "actions", elements: [{ type: "button", action_id: "go", text: "Go" }] },
    ]);
    await renderInWorkspace(<BlocksView message={m} />, {
      routes: {
        "POST /api/messages/msg-rich/actions": {
          status: 409,
          json: { error: "The run already started." },
        },
      },
    });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Go" })));
    expect(screen.getByText("The run already started.").closest(".pm-toast")?.className).toContain(
      "pm-toast--danger",
    );
    expect(screen.getByRole("button", { name: "Go" })).toBeEnabled();
  });
});

describe("applying results", () => {
  it("shows a private answer and opens a dialog whose field errors keep it open", async () => {
    const m = rich([
      { type: "actions", elements: [{ type: "button", action_id: "ask", text: "Ask" }] },
    ]);
    const dialog = {
      title: "Book a room",
      callback_id: "book",
      submit: "Book",
      blocks: [
        { type: "section", text: "Pick a size." },
        { type: "form", fields: [{ type: "input", action_id: "size", label: "People" }] },
      ],
    };
    let submits = 0;
    const h = await renderInWorkspace(<BlocksView message={m} />, {
      routes: {
        "POST /api/messages/msg-rich/actions": {
          json: { private: { text: "Only **you** asked." }, open: dialog },
        },
        "POST /api/messages/msg-rich/submit": () =>
          ++submits === 1 ? { json: { errors: { size: "Too many people." } } } : { json: {} },
      },
    });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Ask" })));
    expect(screen.getByText("Only you can see this")).toBeInTheDocument();
    expect(screen.getByText("you").tagName).toBe("STRONG");

    const form = screen.getByRole("dialog", { name: "Book a room" });
    expect(within(form).getByText("Pick a size.")).toBeInTheDocument();
    const book = within(form).getByRole("button", { name: "Book" });
    expect(book).toBeDisabled();
    fireEvent.change(within(form).getByLabelText("People"), { target: { value: "40" } });
    await act(async () => fireEvent.click(book));
    expect(h.sent("/submit")).toEqual([{ callbackId: "book", values: { size: "40" } }]);
    expect(within(form).getByText("Too many people.")).toBeInTheDocument();

    fireEvent.change(within(form).getByLabelText("People"), { target: { value: "4" } });
    await act(async () => fireEvent.click(book));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("applies a late `pellmora:block-answer` only in the message it names", async () => {
    const m = rich([{ type: "section", text: "Working on it" }]);
    await renderInWorkspace(<BlocksView message={m} />);
    const send = (messageId: string, result: unknown) =>
      act(() => {
        window.dispatchEvent(
          new CustomEvent("pellmora:block-answer", {
            detail: { type: "block.answer", messageId, result },
          }),
        );
      });
    send("msg-other", { private: { text: "Not for this one" } });
    expect(screen.queryByText("Not for this one")).toBeNull();

    send("msg-rich", { private: { text: "Your report is ready." }, toast: "Done" });
    expect(screen.getByText("Your report is ready.")).toBeInTheDocument();
    expect(screen.getByText("Done")).toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByText("Your report is ready.")).toBeNull();
  });
});

describe("forms", () => {
  it("keep submit disabled while a required input is empty, and clear once sent", async () => {
    const m = rich([
      {
        type: "form",
        title: "Feedback",
        submit: { text: "Send feedback" },
        fields: [
          { type: "input", action_id: "what", label: "What happened" },
          { type: "input", action_id: "extra", label: "Anything else", optional: true },
          {
            type: "radio",
            action_id: "mood",
            label: "Mood",
            options: ["good", "bad"],
            initial: "good",
          },
        ],
      },
    ]);
    const h = await renderInWorkspace(<BlocksView message={m} />, {
      routes: { "POST /api/messages/msg-rich/submit": ok },
    });
    const submit = screen.getByRole("button", { name: "Send feedback" });
    expect(submit).toBeDisabled();
    fireEvent.change(screen.getByLabelText("What happened"), { target: { value: "   " } });
    expect(submit).toBeDisabled();
    fireEvent.change(screen.getByLabelText("What happened"), { target: { value: "It broke" } });
    expect(submit).toBeEnabled();
    // Inside a form, a choice only stores its value.
    fireEvent.click(screen.getByLabelText("bad"));
    expect(h.sent("/actions")).toEqual([]);

    await act(async () => fireEvent.click(submit));
    expect(h.sent("/submit")).toEqual([
      { blockId: "b0", values: { what: "It broke", extra: null, mood: "bad" } },
    ]);
    expect(screen.getByLabelText("What happened")).toHaveValue("");
    expect(screen.getByLabelText("good")).toBeChecked();
  });
});

describe("controls outside forms", () => {
  it("send their value at once", async () => {
    const m = rich([
      {
        type: "actions",
        elements: [
          { type: "toggle", action_id: "mute", text: "Mute alerts" },
          { type: "rating", action_id: "score", scale: "emoji" },
        ],
      },
    ]);
    const h = await renderInWorkspace(<BlocksView message={m} />, {
      routes: { "POST /api/messages/msg-rich/actions": ok },
    });
    await act(async () => fireEvent.click(screen.getByRole("switch", { name: "Mute alerts" })));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "4 of 5" })));
    expect(h.sent("/actions")).toMatchObject([
      { actionId: "mute", value: "true" },
      { actionId: "score", value: "4", state: { mute: { value: "true" }, score: { value: "4" } } },
    ]);
    expect(screen.getByRole("button", { name: "2 of 5" })).toHaveAttribute("data-dim");
    expect(screen.getByRole("button", { name: "4 of 5" })).not.toHaveAttribute("data-dim");
  });
});

describe("polls and quizzes", () => {
  const poll = (type: "poll" | "quiz", extra: Record<string, unknown> = {}): Block => ({
    type,
    question: "Lunch?",
    options: ["Tacos", "Soup"],
    ...extra,
  });

  it("withdraw a single-answer vote when the picked option is clicked again", async () => {
    const m = rich([poll("poll")], {
      blockState: { b0: { votes: [1, 2], voters: [["m-me"], ["m-other", "m-owner"]] } },
    });
    const h = await renderInWorkspace(<BlocksView message={m} />, {
      routes: { "POST /api/messages/msg-rich/blocks/b0": ok },
    });
    expect(screen.getByText("33%")).toBeInTheDocument();
    expect(screen.getByText("3 votes")).toBeInTheDocument();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: /Tacos/ })));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: /Soup/ })));
    expect(h.sent("/blocks/b0")).toEqual([
      { op: "vote", options: [] },
      { op: "vote", options: [1] },
    ]);
  });

  it("show no results before answering, then lock a quiz once answered", async () => {
    const m = rich([poll("quiz", { correct: 1, explanation: "Soup is warm." })], {
      blockState: { b0: { votes: [0, 0], voters: [[], []] } },
    });
    const h = await renderInWorkspace(<BlocksView message={m} />, {
      routes: { "POST /api/messages/msg-rich/blocks/b0": ok },
    });
    expect(screen.getByText("Quiz: Lunch?")).toBeInTheDocument();
    expect(screen.queryByText("0%")).toBeNull();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: /Tacos/ })));
    expect(h.sent("/blocks/b0")).toEqual([{ op: "vote", options: [0] }]);

    h.rerender(
      <BlocksView
        message={{ ...m, blockState: { b0: { votes: [1, 0], voters: [["m-me"], []] } } }}
      />,
    );
    expect(screen.getByText("Not quite. Soup is warm.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /Tacos/ })).toBeDisabled();
    expect(screen.getByRole("button", { name: /Soup/ })).toHaveAttribute("data-mark", "right");
    expect(screen.getByRole("button", { name: /Tacos/ })).toHaveAttribute("data-mark", "wrong");
  });
});

describe("approvals", () => {
  it("ask why before rejecting, requiring a reason when the block says so", async () => {
    const m = rich(
      [
        {
          type: "approval",
          title: "Ship 2.4",
          approvers: ["m-me", "m-owner"],
          required: 2,
          reasonRequired: true,
        },
      ],
      { blockState: { b0: { decisions: [{ member: "m-owner", decision: "approve" }] } } },
    );
    const h = await renderInWorkspace(<BlocksView message={m} />, {
      routes: { "POST /api/messages/msg-rich/blocks/b0": ok },
    });
    expect(screen.getByText("Needs 2 of 2 · 1 approved")).toBeInTheDocument();
    expect(screen.getByText("✓ Approved")).toBeInTheDocument();
    expect(screen.getByText("Waiting")).toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "Reject…" }));
    const dialog = screen.getByRole("dialog", { name: "Why reject?" });
    const reject = within(dialog).getByRole("button", { name: "Reject" });
    expect(reject).toBeDisabled();
    fireEvent.change(within(dialog).getByRole("textbox"), { target: { value: " Tests fail " } });
    await act(async () => fireEvent.click(reject));
    expect(h.sent("/blocks/b0")).toEqual([{ op: "reject", reason: "Tests fail" }]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("show the outcome, and nothing more to one who already decided or isn't asked", async () => {
    const decided = rich([{ type: "approval", approvers: ["m-me"] }], {
      blockState: { b0: { decisions: [{ member: "m-me", decision: "reject", reason: "No" }] } },
    });
    const h = await renderInWorkspace(<BlocksView message={decided} />);
    expect(screen.getByText("✕ Rejected · “No”")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Approve" })).toBeNull();

    h.rerender(<BlocksView message={rich([{ type: "approval", approvers: ["m-other"] }])} />);
    expect(screen.getByText("Waiting on the approvers.")).toBeInTheDocument();

    h.rerender(
      <BlocksView
        message={rich([{ type: "approval" }], { blockState: { b0: { outcome: "rejected" } } })}
      />,
    );
    expect(screen.getByText("Rejected", { selector: ".pm-blocks__pill" })).toHaveAttribute(
      "data-tone",
      "danger",
    );
  });
});

describe("hostile tones", () => {
  it("fall back to neutral in classes and data attributes", async () => {
    const m = rich(
      [
        { type: "callout", tone: "danger pm-modal-scrim", text: "Careful" },
        { type: "status", items: [{ label: "Build", tone: 'ok" onclick="x' }] },
        {
          type: "actions",
          elements: [{ type: "button", action_id: "a", text: "Go", style: "primary x" }],
        },
      ],
      { bot: { kind: "custom" }, card: { tone: "info pm-modal-scrim", title: "Deploy" } },
    );
    const { fetch } = await renderInWorkspace(<BlocksView message={m} />);
    expect(fetch).toBeDefined();
    expect(document.querySelector(".pm-modal-scrim")).toBeNull();
    expect(document.querySelector(".pm-blocks")?.className).toBe(
      "pm-blocks pm-relaycard pm-relaycard--neutral",
    );
    expect(document.querySelector(".pm-blocks__callout")).toHaveAttribute("data-tone", "neutral");
    expect(screen.getByText("Build")).toHaveAttribute("data-tone", "neutral");
    expect(screen.getByRole("button", { name: "Go" }).className).toContain("pm-btn--secondary");
  });
});

describe("content blocks", () => {
  it("show the last lines of long code until asked for all", async () => {
    const code = Array.from({ length: 20 }, (_, i) => `line ${i + 1}`).join("\n");
    const m = rich([{ type: "code", code, filename: "run.log", lines: 5 }]);
    await renderInWorkspace(<BlocksView message={m} />);
    expect(screen.getByText("run.log")).toBeInTheDocument();
    const pre = document.querySelector(".pm-blocks__code pre")!;
    expect(pre.textContent).toBe("line 16\nline 17\nline 18\nline 19\nline 20");
    fireEvent.click(screen.getByRole("button", { name: "Show all 20 lines" }));
    expect(pre.textContent?.split("\n")).toHaveLength(20);
  });

  it("render nothing for unknown block and element types", async () => {
    const m = rich([
      { type: "hologram", text: "boo" },
      {
        type: "actions",
        elements: [
          { type: "laser", text: "zap" },
          { type: "button", text: "Ok" },
        ],
      },
    ]);
    await renderInWorkspace(<BlocksView message={m} />);
    expect(screen.queryByText("boo")).toBeNull();
    expect(screen.queryByText("zap")).toBeNull();
    expect(screen.getByRole("button", { name: "Ok" })).toBeInTheDocument();
  });

  it("name members and rooms, and say so when they're unknown", async () => {
    const m = rich(
      [
        { type: "person", member: "m-other" },
        { type: "person", member: "m-gone" },
        { type: "room", room: "r-1" },
        { type: "room", room: "r-gone" },
        { type: "rsvp", title: "Offsite", limit: 10 },
      ],
      {
        blockState: {
          b4: {
            rsvp: Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`m-${i}`, "going"])),
          },
        },
      },
    );
    await renderInWorkspace(<BlocksView message={m} />);
    expect(screen.getByText("Tomas Reed")).toBeInTheDocument();
    expect(screen.getByText("Someone who left")).toBeInTheDocument();
    expect(screen.getByText("general")).toBeInTheDocument();
    expect(screen.getByText("a room")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Going · 12" })).toBeInTheDocument();
    expect(screen.getByText("0 of 10 places left")).toBeInTheDocument();
  });
});

describe("picture addresses", () => {
  // Each block that draws a picture, with the address put where that block reads it.
  const carriers: [string, (url: string) => Block][] = [
    ["an image", (url) => ({ type: "image", url, alt: "the chart" })],
    ["a gallery", (url) => ({ type: "gallery", images: [{ url, alt: "the chart" }] })],
    [
      "a section's accessory",
      (url) => ({ type: "section", text: "Hi", accessory: { type: "image", url, alt: "x" } }),
    ],
    [
      "a context line",
      (url) => ({ type: "context", elements: [{ type: "image", url, alt: "x" }] }),
    ],
    ["a link's picture", (url) => ({ type: "link", url: "https://ok.example", image: url })],
    ["a video", (url) => ({ type: "video", url, poster: url, alt: "the clip" })],
  ];
  const refused = [
    "javascript:alert(1)",
    "//evil.example/a.png",
    "\\\\evil.example\\a.png",
    "/\\evil.example/a.png",
    " /\t/evil.example/a.png",
    "data:image/svg+xml,<svg onload=alert(1)>",
    "/assets/logo.png",
  ];

  it.each(carriers)("%s draws no picture for an address that isn't http(s)", async (_n, make) => {
    const m = rich(refused.map(make));
    await renderInWorkspace(<BlocksView message={m} />);
    expect(document.querySelector("img, video, [src], [poster]")).toBeNull();
  });

  it.each(carriers)("%s draws a web picture", async (_n, make) => {
    await renderInWorkspace(<BlocksView message={rich([make(" https://cdn.example/a.png")])} />);
    const drawn = document.querySelector("img, video")!;
    expect(drawn.getAttribute("src")).toBe("https://cdn.example/a.png");
  });

  it("shows an image's words when its address is refused", async () => {
    await renderInWorkspace(
      <BlocksView message={rich([{ type: "image", url: "//evil.example/a", alt: "the chart" }])} />,
    );
    expect(screen.getByText("the chart")).toBeInTheDocument();
  });
});

describe("read-only blocks", () => {
  it("in a private answer do nothing when used", async () => {
    const h = await renderInWorkspace(
      <PrivateAnswerView
        answer={{
          text: "Pick one",
          blocks: [{ type: "actions", elements: [{ type: "button", action_id: "a", text: "A" }] }],
        }}
      />,
    );
    expect(screen.getByText("Only you can see this")).toBeInTheDocument();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "A" })));
    expect(h.fetch.requests.filter((r) => r.method === "POST")).toEqual([]);
  });
});
