import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { message } from "../../lib/live/testing";
import { BlocksView } from "../blocks";
import { renderInWorkspace } from "../blocks/testing";
import type { Block, MessageRecord } from "../types";
import { CardBlock, CardBlockView, EventBlockView, RelayEventCard } from "./lazy";
import { selectEvent, selectedEvent } from "./selection";

// Layout sizes as the shared resize observer would report them: the clamp box and its content.
const sizes = vi.hoisted(() => ({ box: 0, content: 0 }));
vi.mock("../row/heights", () => ({
  watchHeight: (element: Element, listener: (h: number) => void) => {
    listener(element.classList.contains("pm-evcard__clamp") ? sizes.box : sizes.content);
    return () => {};
  },
}));

// The cards' chunk is fetched before the rows draw, as it is once a room has shown a card.
beforeAll(() =>
  Promise.all([EventBlockView, RelayEventCard, CardBlock, CardBlockView].map((v) => v.preload())),
);

let opened: string[] = [];
beforeEach(() => {
  opened = [];
  vi.spyOn(window, "open").mockImplementation((url) => {
    opened.push(String(url));
    return null;
  });
});
afterEach(() => {
  cleanup();
  selectEvent(null);
  vi.restoreAllMocks();
});

function msg(fields: Partial<MessageRecord>): MessageRecord {
  return { ...message({ roomId: "r-1" }), ...fields } as MessageRecord;
}

const pull: Block = {
  type: "event",
  icon: "pull",
  tone: "merged",
  title: "Add `retry` to uploads",
  url: "https://github.test/acme/web/pull/12",
  status: { label: "Merged", tone: "merged" },
  time: new Date(2026, 0, 5, 14, 7).toISOString(),
  source: "acme/web · pull request #12",
  meta: [
    { text: "feature/retry → main", code: true },
    { text: "+120 -8", code: false },
  ],
  items: [{ label: "a1b2c3d", url: "mailto:x@y.z", text: "Retry uploads" }],
  body: "Not in the card",
  log: "Not in the card either",
};

describe("event card", () => {
  it("draws the title with code, the pill, the local time and the chips; body and log stay out", async () => {
    await renderInWorkspace(<BlocksView message={msg({ blocks: [pull] })} />);
    const title = screen.getByRole("button", { name: "Add retry to uploads" });
    expect(title).toHaveAttribute("title", "Add retry to uploads");
    expect(within(title).getByText("retry").tagName).toBe("CODE");
    expect(screen.getByText("Merged")).toHaveAttribute("data-style", "merged");
    expect(screen.getByText("2:07 PM")).toBeInTheDocument();
    expect(screen.getByText("acme/web · pull request #12")).toBeInTheDocument();
    expect(screen.getByText("feature/retry").tagName).toBe("CODE");
    expect(screen.getByRole("img", { name: "into" })).toBeInTheDocument();
    expect(screen.getByText("+120")).toHaveAttribute("data-mark", "add");
    expect(screen.getByText("−8")).toHaveAttribute("data-mark", "del");
    expect(screen.queryByText("Not in the card")).toBeNull();
    expect(screen.queryByText("Not in the card either")).toBeNull();
  });

  it("opens only web addresses: the title opens, a mailto item is plain text", async () => {
    await renderInWorkspace(<BlocksView message={msg({ blocks: [pull] })} />);
    expect(screen.queryByRole("button", { name: "a1b2c3d" })).toBeNull();
    expect(screen.getByText("a1b2c3d")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Add retry to uploads" }));
    expect(opened).toEqual(["https://github.test/acme/web/pull/12"]);
  });

  it("draws a title with a non-web address as text", async () => {
    const block = { ...pull, title: "Sneaky", url: "javascript:alert(1)" };
    await renderInWorkspace(<BlocksView message={msg({ blocks: [block] })} />);
    expect(screen.queryByRole("button", { name: "Sneaky" })).toBeNull();
    expect(screen.getByText("Sneaky")).toBeInTheDocument();
  });

  it("View details selects the card, marks only it expanded, and a second click clears it", async () => {
    const first = msg({ id: "m-a", blocks: [pull] });
    const second = msg({ id: "m-b", blocks: [{ ...pull, title: "Other" }] });
    await renderInWorkspace(
      <>
        <BlocksView message={first} />
        <BlocksView message={second} />
      </>,
    );
    const [a, b] = screen.getAllByRole("button", { name: "View details" });
    expect(a).toHaveAttribute("aria-expanded", "false");
    act(() => fireEvent.click(a!));
    expect(selectedEvent()).toEqual({ roomId: "r-1", messageId: "m-a" });
    expect(a).toHaveAttribute("aria-expanded", "true");
    expect(b).toHaveAttribute("aria-expanded", "false");
    act(() => fireEvent.click(b!));
    expect(a).toHaveAttribute("aria-expanded", "false");
    expect(b).toHaveAttribute("aria-expanded", "true");
    act(() => fireEvent.click(b!));
    expect(selectedEvent()).toBeNull();
    expect(b).toHaveAttribute("aria-expanded", "false");
  });
});

describe("a relay's card as an event", () => {
  const relayMessage = msg({
    id: "m-relay",
    bot: { id: "b-1", kind: "github", name: "GitHub" },
    card: {
      icon: "commit",
      tone: "info",
      eyebrow: "acme/web · push",
      title: "pushed 3 new commits to main",
      url: "https://github.test/acme/web/compare/a...b",
      body: "Shown in the details",
      links: [
        { label: "Compare", url: "https://github.test/acme/web/compare/a...b" },
        { label: "open on github", url: "https://github.test/acme/web" },
        { label: "Build", url: "https://ci.test/9" },
      ],
      context: "Sent by the GitHub relay",
    },
    blocks: [
      {
        type: "actions",
        elements: [
          { type: "button", text: "Open", url: "https://github.test/acme/web" },
          { type: "button", action_id: "rerun", text: "Re-run" },
        ],
      },
    ],
  });

  it("shows the card as an event with its real actions, other links and context", async () => {
    await renderInWorkspace(<BlocksView message={relayMessage} />);
    expect(screen.getByText("main").tagName).toBe("CODE");
    expect(screen.getByText("acme/web · push")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "View details" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Re-run" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Open" })).toBeNull();
    expect(screen.getByRole("button", { name: "Build" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Compare" })).toBeNull();
    expect(screen.queryByRole("button", { name: "open on github" })).toBeNull();
    expect(screen.getByText("Sent by the GitHub relay")).toBeInTheDocument();
    expect(screen.queryByText("Shown in the details")).toBeNull();
    // The event card is its own frame: no relay frame around it.
    expect(document.querySelector(".pm-relaycard")).toBeNull();
    expect(screen.getAllByRole("button", { name: "Re-run" })).toHaveLength(1);
  });

  it("gives way to an event block when the message has one", async () => {
    await renderInWorkspace(
      <BlocksView message={{ ...relayMessage, blocks: [{ ...pull, title: "From the block" }] }} />,
    );
    expect(screen.getByRole("button", { name: "From the block" })).toBeInTheDocument();
    expect(screen.queryByText("acme/web · push")).toBeNull();
  });
});

describe("compact and classic cards", () => {
  const compact = (card: Record<string, unknown>) => msg({ card });

  it("a person's card with content is compact: head, meta, items, fields and foot", async () => {
    await renderInWorkspace(
      <BlocksView
        message={compact({
          icon: "deploy",
          eyebrow: "Deploys",
          state: { label: "Failed", tone: "danger" },
          title: "Deploy web",
          meta: [{ text: "v2.4", code: true }],
          items: [{ label: "step 1", text: "build" }],
          fields: [{ title: "Region", value: "eu", short: true }],
          links: [{ label: "Runbook", url: "https://wiki.test/run" }],
        })}
      />,
    );
    expect(document.querySelector(".pm-evcard--compact")).toHaveAttribute("data-style", "bad");
    expect(screen.getByText("Deploys")).toBeInTheDocument();
    expect(screen.getByText("Failed")).toHaveAttribute("data-style", "bad");
    expect(screen.getByText("v2.4").tagName).toBe("CODE");
    expect(screen.getByText("build")).toBeInTheDocument();
    expect(screen.getByText("Region").closest("[data-short]")).not.toBeNull();
    expect(screen.getByRole("button", { name: "Runbook" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "View details" })).toBeNull();
  });

  it("a card without content is classic; an empty one draws nothing", async () => {
    await renderInWorkspace(
      <BlocksView
        message={compact({
          title: "Weekly numbers",
          url: "https://dash.test/w",
          fields: [
            { title: "Sign-ups", value: "120", short: true },
            { title: "Notes", value: "Quiet week" },
          ],
        })}
      />,
    );
    expect(document.querySelector(".pm-evcard--classic")).not.toBeNull();
    expect(screen.getByRole("button", { name: "Weekly numbers" })).toBeInTheDocument();
    expect(screen.getByText("Notes").closest("[data-short]")).toBeNull();
    cleanup();
    const { fetch } = await renderInWorkspace(<BlocksView message={compact({ tone: "info" })} />);
    expect(fetch).toBeDefined();
    expect(document.querySelector(".pm-blocks")).toBeNull();
  });

  it("a card block shows the same way as a message's card", async () => {
    await renderInWorkspace(
      <BlocksView
        message={msg({ blocks: [{ type: "card", eyebrow: "Build", body: "All good" }] })}
      />,
    );
    expect(document.querySelector(".pm-evcard--compact")).not.toBeNull();
    expect(screen.getByText("All good")).toBeInTheDocument();
  });

  it.each([
    ["cut", 200, 60, true],
    ["not cut", 40, 40, false],
  ])("a %s body offers Show more accordingly", async (_, content, box, offered) => {
    sizes.content = content;
    sizes.box = box;
    await renderInWorkspace(
      <BlocksView message={compact({ eyebrow: "Notes", body: "Long text" })} />,
    );
    const more = screen.queryByRole("button", { name: "Show more" });
    expect(!!more).toBe(offered);
    if (!more) return;
    fireEvent.click(more);
    expect(screen.getByRole("button", { name: "Show less" })).toHaveAttribute(
      "aria-expanded",
      "true",
    );
    expect(document.querySelector(".pm-evcard__clamp")).toHaveAttribute("data-open", "true");
  });

  it("code keeps its last 6 lines until asked, and short code offers nothing", async () => {
    sizes.content = sizes.box = 0;
    const code = Array.from({ length: 9 }, (_, i) => `line ${i + 1}`).join("\n");
    await renderInWorkspace(<BlocksView message={compact({ eyebrow: "CI", code })} />);
    const pre = document.querySelector(".pm-evcard__code pre")!;
    expect(pre.textContent).toBe("line 4\nline 5\nline 6\nline 7\nline 8\nline 9");
    fireEvent.click(screen.getByRole("button", { name: "Show more" }));
    expect(pre.textContent?.split("\n")).toHaveLength(9);
    fireEvent.click(screen.getByRole("button", { name: "Show less" }));
    expect(pre.textContent?.split("\n")).toHaveLength(6);
    cleanup();
    await renderInWorkspace(
      <BlocksView message={compact({ eyebrow: "CI", code: "a\nb\nc\nd\ne\nf" })} />,
    );
    expect(screen.queryByRole("button", { name: "Show more" })).toBeNull();
  });
});
